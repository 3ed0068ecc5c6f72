// The web remote's server without a browser: raw HTTP requests over loopback
// TCP and QWebSocket clients against a deck that is never applied (its link is
// off, so every command is refused "link off" and nothing goes on the wire).
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <memory>

#include "deck/deck.h"
#include "remote/web_server.h"

namespace qz7 {
namespace {

const QString kToken = QStringLiteral("correct-horse-battery");
// The list interval in these tests: short, so the suite stays quick.
constexpr int kListMs = 60;

// Runs the event loop until done() or ms passed. Unlike QTest::qWaitFor it
// does not sleep in 10 ms steps: loopback answers come within a millisecond.
template <typename F>
bool waitUntil(F done, int ms = 2000) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(1);
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void spin(int ms) { (void)waitUntil([] { return false; }, ms); }

struct Reply {
    int status = 0;
    QByteArray head;
    QByteArray body;
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

// One request as raw bytes; the whole answer, read until the server closes.
Reply exchange(quint16 port, const QByteArray& raw, const QString& from = {}) {
    QTcpSocket s;
    if (!from.isEmpty()) s.bind(QHostAddress(from));
    QByteArray all;
    QObject::connect(&s, &QTcpSocket::readyRead, [&] { all += s.readAll(); });
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!waitUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }, 2000)) return {};
    s.write(raw);
    (void)waitUntil([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 3000);
    all += s.readAll();
    Reply r;
    const qsizetype end = all.indexOf("\r\n\r\n");
    r.head = all.left(end);
    r.body = end < 0 ? QByteArray() : all.mid(end + 4);
    r.status = all.mid(9, 3).toInt();
    return r;
}

class WebServerTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }

    void start(const QString& token, QList<OscNetwork> served = {}) {
        web.reset();
        DevicePair pair;
        pair.first = pair.second = QStringLiteral("127.0.124.1");
        pair.single = true;
        if (!deck) {
            deck = std::make_unique<Deck>(pair);
            deck->setName(QStringLiteral("a"));
        }
        WebServer::Config config;
        config.token = token;
        config.served = served.isEmpty() ? WebOptions{}.servedNetworks() : served;
        config.hosts = {QStringLiteral("rack.example")};
        config.listIntervalMs = kListMs;
        web = std::make_unique<WebServer>(config);
        QString error;
        ASSERT_TRUE(web->start(&error)) << error.toStdString();
        web->setDecks({deck.get()});
        host = "127.0.0.1:" + QByteArray::number(web->port());
    }

    Reply get(const QByteArray& path, const QByteArray& headers = {}) {
        return exchange(web->port(), "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + headers + "\r\n");
    }
    Reply post(const QByteArray& path, const QByteArray& body, const QByteArray& headers = "Content-Type: application/json\r\n") {
        return exchange(web->port(), "POST " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + headers +
                                         "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }

    std::unique_ptr<Deck> deck;
    std::unique_ptr<WebServer> web;
    QByteArray host;
};

// A WebSocket client that keeps every message it gets.
struct Client {
    QWebSocket socket;
    QList<QJsonObject> got;
    explicit Client(const QString& origin) : socket(origin) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString& m) { got << QJsonDocument::fromJson(m.toUtf8()).object(); });
    }
    bool open(quint16 port, const QByteArray& cookie = {}) {
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
        if (!cookie.isEmpty()) request.setRawHeader("Cookie", cookie);
        socket.open(request);
        (void)waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState ||
                                     socket.state() == QAbstractSocket::UnconnectedState; }, 3000);
        return socket.state() == QAbstractSocket::ConnectedState;
    }
    QList<QJsonObject> ofType(const QString& type) const {
        QList<QJsonObject> out;
        for (const QJsonObject& m : got)
            if (m.value(QStringLiteral("type")).toString() == type) out << m;
        return out;
    }
};

TEST_F(WebServerTest, ApiAnswersWithStatesListsAndTheDecksOwnRefusals) {
    Reply r = get("/api/decks");
    ASSERT_EQ(r.status, 200) << r.head.toStdString();
    const QJsonArray all = r.json().array();
    ASSERT_EQ(all.size(), 1);
    const QJsonObject s = all[0].toObject();
    EXPECT_EQ(s.value("deck").toString(), "a");
    EXPECT_EQ(s.value("link").toString(), "OFF");
    EXPECT_EQ(s.value("lamp").toString(), "LINK OFF");
    EXPECT_FALSE(s.contains("type"));
    EXPECT_EQ(get("/api/decks/a").json().object(), s);
    EXPECT_EQ(get("/api/decks/b").status, 404);

    r = get("/api/decks/a/files");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json().object().value("kind").toString(), "files");
    EXPECT_EQ(get("/api/decks/a/sequences").status, 404);

    // Every command reaches the deck, which refuses it with its own words; the
    // origin names the web client.
    std::vector<std::pair<QString, std::string>> operated;
    QObject::connect(deck.get(), &Deck::operated, [&](const Origin& o, const QString& op, const Outcome&) {
        operated.emplace_back(op, o.text());
    });
    r = post("/api/decks/a/play", "");
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.json().object().value("refused").toString(), "link off");
    r = post("/api/decks/a/file/open", R"({"number": 3})");
    EXPECT_EQ(r.status, 409);
    ASSERT_EQ(operated.size(), 2u);
    EXPECT_EQ(operated[1], std::make_pair(QStringLiteral("file/open"), std::string("web 127.0.0.1")));

    struct Case {
        QByteArray path, body;
        int status;
        QString error;
    };
    const std::vector<Case> cases = {
        {"/api/decks/a/rec", "{}", 400, "needs confirm 1"},
        {"/api/decks/a/rec", R"({"confirm": 0})", 400, "needs confirm 1"},
        {"/api/decks/a/ff", R"({"item": 5})", 400, "item must be 0..4 (x 100 .. x 5)"},
        {"/api/decks/a/jog", R"({"direction": 2})", 400, "direction must be 1 or -1"},
        {"/api/decks/a/goto", R"({"timecode": "1:2"})", 400, "timecode must be hh:mm:ss:ff"},
        {"/api/decks/a/stop", R"({"lock": 1, "lokc": 1})", 400, "unknown argument lokc"},
        {"/api/decks/a/file/open", R"({"number": 1.5})", 400, "number must be a whole number"},
        {"/api/decks/a/file/open", R"({"number": [1]})", 400, "number must be a number or a text"},
        {"/api/decks/a/play", "{not json", 400, {}},
        {"/api/decks/a/play", "[1]", 400, "bad JSON: not an object"},
        // Nothing that erases or clears is reachable.
        {"/api/decks/a/file/erase", "{}", 404, {}},
        {"/api/decks/a/cue/clear", "{}", 404, {}},
        {"/api/decks/b/play", "{}", 404, "no deck b"},
    };
    for (const Case& c : cases) {
        r = post(c.path, c.body);
        EXPECT_EQ(r.status, c.status) << c.path.toStdString() << " " << c.body.toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_EQ(r.json().object().value("error").toString(), c.error) << c.path.toStdString();
        }
    }
    EXPECT_EQ(operated.size(), 2u) << "a bad request reached the deck";
}

TEST_F(WebServerTest, ForeignHostsOriginsAndBadRequestsGetNothingDone) {
    std::size_t operations = 0;
    QObject::connect(deck.get(), &Deck::operated, [&] { ++operations; });
    const QByteArray json = "Content-Type: application/json\r\n";
    const QByteArray port = QByteArray::number(web->port());
    struct Case {
        QByteArray raw;
        int status;
    };
    auto postWith = [&](const QByteArray& headers) {
        return "POST /api/decks/a/play HTTP/1.1\r\n" + headers + json + "Content-Length: 2\r\n\r\n{}";
    };
    const std::vector<Case> cases = {
        // DNS rebinding: a name that is not ours, or our address on another port.
        {"GET /api/decks HTTP/1.1\r\nHost: evil.example:" + port + "\r\n\r\n", 403},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n", 403},
        {"GET / HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        // Names that are ours.
        {"GET /api/decks HTTP/1.1\r\nHost: localhost:" + port + "\r\n\r\n", 200},
        {"GET /api/decks HTTP/1.1\r\nHost: rack.example\r\n\r\n", 200},
        {"GET /api/decks HTTP/1.1\r\nHost: [::1]:" + port + "\r\n\r\n", 200},
        // Another site's page, or an opaque one, in the operator's browser.
        {postWith("Host: " + host + "\r\nOrigin: http://evil.example\r\n"), 403},
        {postWith("Host: " + host + "\r\nOrigin: null\r\n"), 403},
        {postWith("Host: " + host + "\r\nOrigin: http://localhost:" + port + "\r\n"), 403},
        {"POST /api/decks/a/play HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n{}", 415},
        {"POST /api/decks/a/play HTTP/1.1\r\nHost: " + host + "\r\n" + json + "Content-Length: 4097\r\n\r\n", 413},
        {"POST /api/decks/a/play HTTP/1.1\r\nHost: " + host + "\r\n" + json + "Transfer-Encoding: chunked\r\n\r\n", 501},
        {"PUT /api/decks HTTP/1.1\r\nHost: " + host + "\r\n\r\n", 405},
        {"GET /api/decks\r\n\r\n", 400},
        {"GET /api/decks HTTP/1.1\r\nHost: " + host + "\r\nX-Long: " + QByteArray(9000, 'x') + "\r\n\r\n", 431},
    };
    for (const Case& c : cases) {
        const Reply r = exchange(web->port(), c.raw);
        EXPECT_EQ(r.status, c.status) << c.raw.left(120).toStdString();
        EXPECT_FALSE(r.head.toLower().contains("access-control-allow")) << "a CORS header";
    }
    EXPECT_EQ(operations, 0u);
    // The page's own origin may post.
    const Reply own = exchange(web->port(), postWith("Host: " + host + "\r\nOrigin: http://" + host + "\r\n"));
    EXPECT_EQ(own.status, 409);
    EXPECT_EQ(operations, 1u);
}

TEST_F(WebServerTest, TheTokenIsAskedOnceAndKeptInAStrictCookie) {
    start(kToken);
    EXPECT_EQ(get("/").status, 200) << "the page itself asks for the token";
    EXPECT_EQ(get("/api/decks").status, 401);
    EXPECT_EQ(get("/api/decks", "Authorization: Bearer wrong-token-of-length\r\n").status, 401);
    EXPECT_EQ(get("/api/decks", "Authorization: Bearer " + kToken.toLatin1() + "\r\n").status, 200);
    EXPECT_EQ(post("/api/decks/a/play", "{}").status, 401);

    EXPECT_EQ(post("/login", R"({"token":"correct-horse-battery!"})").status, 401);
    const Reply login = post("/login", QJsonDocument(QJsonObject{{"token", kToken}}).toJson());
    ASSERT_EQ(login.status, 200);
    EXPECT_TRUE(login.head.contains("Set-Cookie: qz7token=" + kToken.toLatin1() + "; Path=/; HttpOnly; SameSite=Strict"))
        << login.head.toStdString();
    EXPECT_EQ(get("/api/decks", "Cookie: theme=dark; qz7token=" + kToken.toLatin1() + "\r\n").status, 200);

    // The socket too: without the cookie it never opens.
    Client without(QStringLiteral("http://") + host);
    EXPECT_FALSE(without.open(web->port()));
    Client with(QStringLiteral("http://") + host);
    EXPECT_TRUE(with.open(web->port(), "qz7token=" + kToken.toLatin1()));
}

TEST_F(WebServerTest, ClientsOutsideTheServedNetworksGetNothing) {
    start({}, {{QHostAddress(QStringLiteral("127.0.0.2")), 32}});
    const QByteArray request = "GET /api/decks HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    const Reply outside = exchange(web->port(), request, QStringLiteral("127.0.0.3"));
    EXPECT_EQ(outside.status, 0);
    EXPECT_TRUE(outside.body.isEmpty());
    EXPECT_EQ(web->counters().notServed, 1u);
    EXPECT_EQ(exchange(web->port(), request, QStringLiteral("127.0.0.2")).status, 200);
}

TEST_F(WebServerTest, SocketGreetsAnswersCommandsAndPushesEvents) {
    web->setEventFeed([](const QString& deck) {
        return QJsonArray{QJsonObject{{"deck", deck}, {"seq", 1}, {"op", "play"}, {"origin", "panel"}}};
    });
    Client foreign(QStringLiteral("http://evil.example"));
    EXPECT_FALSE(foreign.open(web->port()));
    Client opaque(QStringLiteral("null"));
    EXPECT_FALSE(opaque.open(web->port()));
    EXPECT_EQ(web->counters().forbidden, 2u);

    Client c(QStringLiteral("http://") + host);
    ASSERT_TRUE(c.open(web->port()));
    ASSERT_TRUE(waitUntil([&] { return c.ofType("events").size() == 1; }, 2000));
    EXPECT_EQ(c.got.first().value("type").toString(), "decks");
    EXPECT_EQ(c.got.first().value("decks").toArray(), QJsonArray{"a"});
    ASSERT_EQ(c.ofType("state").size(), 1);
    EXPECT_EQ(c.ofType("state")[0].value("lamp").toString(), "LINK OFF");
    EXPECT_EQ(c.ofType("list").size(), 3);
    EXPECT_EQ(c.ofType("events")[0].value("events").toArray().size(), 1);

    c.socket.sendTextMessage(R"({"id":7,"deck":"a","op":"play"})");
    c.socket.sendTextMessage(R"({"id":"x","deck":"a","op":"rec"})");
    c.socket.sendTextMessage(R"({"id":9,"deck":"zz","op":"play"})");
    c.socket.sendTextMessage(R"(not json)");
    ASSERT_TRUE(waitUntil([&] { return c.ofType("refused").size() == 4; }, 2000));
    const auto refused = c.ofType("refused");
    EXPECT_EQ(refused[0].value("id").toInt(), 7);
    EXPECT_EQ(refused[0].value("reason").toString(), "link off");
    EXPECT_EQ(refused[1].value("id").toString(), "x");
    EXPECT_EQ(refused[1].value("reason").toString(), "needs confirm 1");
    EXPECT_EQ(refused[2].value("reason").toString(), "no deck zz");
    EXPECT_EQ(refused[3].value("reason").toString(), "bad JSON");

    web->eventLogged(QJsonObject{{"deck", "a"}, {"seq", 2}});
    web->eventLogged(QJsonObject{{"deck", "nobody"}, {"seq", 3}});
    ASSERT_TRUE(waitUntil([&] { return c.ofType("event").size() == 1; }, 2000));
    spin(10);
    EXPECT_EQ(c.ofType("event").size(), 1) << "an event of an unknown deck went out";
    EXPECT_EQ(c.ofType("event")[0].value("event").toObject().value("seq").toInt(), 2);

    // A message over 4 KiB ends the client.
    c.socket.sendTextMessage(QString(5000, QLatin1Char('x')));
    EXPECT_TRUE(waitUntil([&] { return web->clientCount() == 0; }, 2000));
}

TEST_F(WebServerTest, SixteenClientsAtMostAndADeckLeavingIsTold) {
    std::vector<std::unique_ptr<Client>> clients;
    for (int k = 0; k < WebServer::kMaxClients; ++k) {
        clients.push_back(std::make_unique<Client>(QString()));
        ASSERT_TRUE(clients.back()->open(web->port())) << k;
    }
    Client extra{QString()};
    EXPECT_FALSE(extra.open(web->port()));
    EXPECT_EQ(web->clientCount(), WebServer::kMaxClients);

    // The rack stops the deck: every client hears the new deck list.
    deck.reset();
    ASSERT_TRUE(waitUntil([&] { return clients.front()->ofType("decks").size() == 2; }, 2000));
    EXPECT_EQ(clients.front()->ofType("decks")[1].value("decks").toArray(), QJsonArray{});
    EXPECT_EQ(get("/api/decks/a").status, 404);
}

TEST_F(WebServerTest, ListsGoOutWholeAndAtMostOncePerInterval) {
    Client c(QString{});
    ASSERT_TRUE(c.open(web->port()));
    ASSERT_TRUE(waitUntil([&] { return c.ofType("list").size() == 3; }, 2000));
    MediaModel& media = deck->mediaForTesting();
    // "Retrieve": 512 blank lines in each list, then lines as replies come.
    media.beginRetrieve();
    for (int k = 0; k < 20; ++k)
        media.applyClipReply(k, true, {}, {}, "CLIP " + std::to_string(k));
    spin(kListMs / 2);
    auto clips = [&] {
        QList<QJsonObject> out;
        for (const QJsonObject& m : c.ofType("list"))
            if (m.value("kind").toString() == "clips") out << m;
        return out;
    };
    EXPECT_EQ(clips().size(), 2) << "on connect, then the first change at once";
    ASSERT_TRUE(waitUntil([&] { return clips().size() == 3; }, 1000));
    spin(kListMs * 2);
    EXPECT_EQ(clips().size(), 3) << "nothing changed since: nothing more goes out";
    const QJsonArray lines = clips().last().value("lines").toArray();
    ASSERT_EQ(lines.size(), 512);
    EXPECT_TRUE(lines[19].toString().contains("CLIP 19")) << lines[19].toString().toStdString();
    EXPECT_EQ(lines[20].toString(), " ") << "blank lines are kept: a line's index is its number";
    EXPECT_EQ(get("/api/decks/a/clips").json().object().value("lines").toArray(), lines);
}

TEST_F(WebServerTest, AClientThatStopsReadingIsDropped) {
    // A raw upgrade that never reads what it is sent.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, web->port());
    ASSERT_TRUE(waitUntil([&] { return s.state() == QAbstractSocket::ConnectedState; }, 2000));
    s.setReadBufferSize(1);
    s.write("GET /ws HTTP/1.1\r\nHost: " + host +
            "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
            "Sec-WebSocket-Version: 13\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return web->clientCount() == 1; }, 2000));
    const QJsonObject big{{"deck", "a"}, {"text", QString(4000, QLatin1Char('e'))}};
    for (int k = 0; k < 20000 && web->clientCount() == 1; ++k) {
        web->eventLogged(big);
        if (k % 100 == 0) QCoreApplication::processEvents();
    }
    EXPECT_EQ(web->clientCount(), 0);
    EXPECT_GE(web->counters().dropped, 1u);
}

}  // namespace
}  // namespace qz7

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
