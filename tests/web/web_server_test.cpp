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
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../remote/osc_messages.h"
#include "deck/deck.h"
#include "deck/deck_view.h"
#include "net/link_monitor.h"
#include "simserver.h"
#include "remote/operations.h"
#include "remote/osc_dispatcher.h"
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

// A socket that has sent its request or part of it and reads nothing: the
// upgrade to /ws when head is empty.
std::unique_ptr<QTcpSocket> rawClient(quint16 port, const QByteArray& host, const QString& from, QByteArray head = {}) {
    auto s = std::make_unique<QTcpSocket>();
    s->bind(QHostAddress(from));
    s->connectToHost(QHostAddress::LocalHost, port);
    if (!waitUntil([&] { return s->state() == QAbstractSocket::ConnectedState; }, 2000)) return s;
    s->setReadBufferSize(1);
    if (head.isEmpty())
        head = "GET /ws HTTP/1.1\r\nHost: " + host +
               "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
               "Sec-WebSocket-Version: 13\r\n\r\n";
    s->write(head);
    return s;
}

// This process's resident memory, from the kernel's own count.
qint64 residentBytes() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

class WebServerTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }

    void start(const QString& token, QList<OscNetwork> served = {},
               const std::function<void(WebServer::Config&)>& adjust = {}) {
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
        if (adjust) adjust(config);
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

// Every entry of the table of operations answers over the web and over OSC
// alike: the deck refuses it in the same words to both, and an argument
// outside its range is refused by both before the deck is reached.
TEST_F(WebServerTest, EveryOperationAnswersOverTheWebAndOscAlike) {
    DeckTarget target(*deck);
    OscDispatcher osc(target);
    std::size_t reached = 0;
    QObject::connect(deck.get(), &Deck::operated, [&] { ++reached; });
    const auto oscAnswer = [&](const std::string& address, const std::vector<test::OscArg>& args) {
        const auto replies = osc.handle(test::osc(address, args), {"127.0.0.1", 5000});
        return replies.size() == 1 ? test::decode(replies[0].bytes).value : std::string("no single answer");
    };
    for (const Operation& op : operations()) {
        const std::string name = op.name;
        // Each argument given, at the top of its range.
        QJsonObject body;
        std::vector<test::OscArg> positional;
        for (const Param& p : op.params) {
            if (p.type == Param::Type::Timecode) {
                body[p.name] = QStringLiteral("00:00:01:00");
                positional.emplace_back(std::string("00:00:01:00"));
            } else {
                body[p.name] = p.rangeWords ? p.high : 1;
                positional.emplace_back(std::int32_t{p.rangeWords ? p.high : 1});
            }
        }
        const QByteArray path = "/api/decks/a/" + QByteArray(op.name);
        // An alarm is acknowledged link or no link; none is raised here.
        const std::string refusal = name == "alarm/ack" ? "no alarm is raised" : "link off";
        Reply r = post(path, QJsonDocument(body).toJson());
        EXPECT_EQ(r.status, 409) << name;
        EXPECT_EQ(r.json().object().value("refused").toString().toStdString(), refusal) << name;
        EXPECT_EQ(oscAnswer("/qz7/" + name, positional), "/qz7/" + name + ": " + refusal);

        for (std::size_t k = 0; k < op.params.size(); ++k) {
            const Param& p = op.params[k];
            if (!p.rangeWords) continue;
            QJsonObject outside = body;
            outside[p.name] = p.high + 1;
            r = post(path, QJsonDocument(outside).toJson());
            EXPECT_EQ(r.status, 400) << name;
            EXPECT_EQ(r.json().object().value("error").toString().toStdString(), p.rangeWords) << name;
            std::vector<test::OscArg> args = positional;
            args[k] = std::int32_t{p.high + 1};
            EXPECT_EQ(oscAnswer("/qz7/" + name, args),
                      "/qz7/" + name + ": " + (op.oscRefusal ? op.oscRefusal : p.rangeWords));
        }
    }
    EXPECT_EQ(reached, 2 * operations().size()) << "once per front end, and never with a bad argument";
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

// The token as a file of mode 0600, as the programs take it.
QString writeToken(const QTemporaryDir& dir, const QByteArray& token) {
    const QString path = dir.filePath(QStringLiteral("token"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(token + "\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

TEST_F(WebServerTest, TheTokenIsAskedOnceAndTheCookieHoldsASessionThatEnds) {
    QTemporaryDir dir;
    const QString file = writeToken(dir, kToken.toLatin1());
    start(kToken, {}, [&](WebServer::Config& c) { c.tokenFile = file; });
    EXPECT_EQ(get("/").status, 200) << "the page itself asks for the token";
    EXPECT_EQ(get("/api/decks").status, 401);
    EXPECT_EQ(get("/api/decks", "Authorization: Bearer " + kToken.toLatin1() + "\r\n").status, 200);
    EXPECT_EQ(post("/api/decks/a/play", "{}").status, 401);

    const Reply login = post("/login", QJsonDocument(QJsonObject{{"token", kToken}}).toJson());
    ASSERT_EQ(login.status, 200);
    const qsizetype at = login.head.indexOf("Set-Cookie: qz7session=");
    ASSERT_GE(at, 0) << login.head.toStdString();
    const QByteArray line = login.head.mid(at + 12).split('\r').first();
    const QByteArray cookie = line.split(';').first();
    EXPECT_TRUE(line.endsWith("; Path=/; Max-Age=43200; HttpOnly; SameSite=Strict")) << line.toStdString();
    EXPECT_FALSE(login.head.contains(kToken.toLatin1())) << "the token left the server";
    EXPECT_GE(cookie.size(), QByteArray("qz7session=").size() + 22) << "under 128 bits";
    EXPECT_NE(post("/login", QJsonDocument(QJsonObject{{"token", kToken}}).toJson()).head, login.head)
        << "two logins, one session id";
    EXPECT_EQ(get("/api/decks", "Cookie: theme=dark; " + cookie + "\r\n").status, 200);
    EXPECT_EQ(get("/api/decks", "Cookie: qz7session=" + kToken.toLatin1() + "\r\n").status, 401);
    EXPECT_EQ(get("/api/decks", "Cookie: qz7token=" + kToken.toLatin1() + "\r\n").status, 401);

    // The socket too: without the cookie it never opens.
    Client without(QStringLiteral("http://") + host);
    EXPECT_FALSE(without.open(web->port()));
    Client with(QStringLiteral("http://") + host);
    EXPECT_TRUE(with.open(web->port(), cookie));

    // A new token in the file: every session ends, the new token logs in.
    writeToken(dir, "another-token-of-twenty");
    ASSERT_TRUE(waitUntil([&] { return web->sessionCount() == 0; }, 2000)) << "the change went unseen";
    EXPECT_EQ(get("/api/decks", "Cookie: " + cookie + "\r\n").status, 401);
    EXPECT_TRUE(waitUntil([&] { return with.socket.state() == QAbstractSocket::UnconnectedState; }, 1000))
        << "a socket of the old token stayed";
    EXPECT_EQ(get("/api/decks", "Authorization: Bearer another-token-of-twenty\r\n").status, 200);
    // A file others may read lets no one in, with the fix in its reason.
    QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther);
    EXPECT_EQ(web->reloadToken(), QStringLiteral("token file %1 is readable by others; chmod o-rw %1").arg(file));
    EXPECT_EQ(get("/api/decks", "Authorization: Bearer another-token-of-twenty\r\n").status, 401);

    // A session ends by itself.
    start(kToken, {}, [](WebServer::Config& c) { c.sessionLifetimeMs = 200; });
    const Reply brief = post("/login", QJsonDocument(QJsonObject{{"token", kToken}}).toJson());
    const QByteArray short_ = brief.head.mid(brief.head.indexOf("qz7session=")).split(';').first();
    EXPECT_TRUE(brief.head.contains("Max-Age=1;")) << brief.head.toStdString();
    EXPECT_EQ(get("/api/decks", "Cookie: " + short_ + "\r\n").status, 200);
    spin(250);
    EXPECT_EQ(get("/api/decks", "Cookie: " + short_ + "\r\n").status, 401);
}

TEST_F(WebServerTest, WrongTokensAreThrottledPerAddressAndLogged) {
    start(kToken);
    QList<QStringList> refusals;
    QObject::connect(web.get(), &WebServer::refused, [&](const QString& client, const QString& op, const QString& why) {
        refusals << QStringList{client, op, why};
    });
    auto login = [&](const QByteArray& token, const QString& from) {
        const QByteArray body = R"({"token":")" + token + R"("})";
        return exchange(web->port(), "POST /login HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: application/json\r\n" +
                                         "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body, from);
    };
    auto bearer = [&](const QByteArray& token, const QString& from) {
        return exchange(web->port(), "GET /api/decks HTTP/1.1\r\nHost: " + host + "\r\nAuthorization: Bearer " + token + "\r\n\r\n", from);
    };
    const QString one = QStringLiteral("127.0.0.1"), two = QStringLiteral("127.0.0.2");
    for (int k = 0; k < WebServer::kMaxFailures; ++k) EXPECT_EQ(login("guess-" + QByteArray::number(k), one).status, 401);
    Reply r = login("guess-6", one);
    EXPECT_EQ(r.status, 429);
    EXPECT_TRUE(r.head.contains("Retry-After: 60") || r.head.contains("Retry-After: 59")) << r.head.toStdString();
    EXPECT_EQ(login(kToken.toLatin1(), one).status, 429) << "a throttled address guesses on";
    EXPECT_EQ(bearer(kToken.toLatin1(), one).status, 429);
    // Another address is its own count; Bearer guesses count as logins do.
    EXPECT_EQ(login(kToken.toLatin1(), two).status, 200);
    for (int k = 0; k < WebServer::kMaxFailures; ++k) EXPECT_EQ(bearer("guess-" + QByteArray::number(k), two).status, 401);
    r = bearer("guess-6", two);
    EXPECT_EQ(r.status, 429);
    EXPECT_TRUE(r.head.contains("Retry-After: ")) << r.head.toStdString();
    EXPECT_EQ(web->counters().throttled, 4u);

    // In the log: each wrong token, and each throttling once, with the address.
    ASSERT_EQ(refusals.size(), 2 * (WebServer::kMaxFailures + 1));
    EXPECT_EQ(refusals[0], (QStringList{one, "login", "wrong token"}));
    EXPECT_EQ(refusals[WebServer::kMaxFailures][0], one);
    EXPECT_TRUE(refusals[WebServer::kMaxFailures][2].startsWith("throttled"));
    EXPECT_EQ(refusals.last()[0], two);
    EXPECT_EQ(refusals.last()[1], "bearer");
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

TEST_F(WebServerTest, FourSocketsAnAddressAndADeckLeavingIsTold) {
    std::vector<std::unique_ptr<Client>> clients;
    for (int k = 0; k < WebServer::kMaxClientsPerAddress; ++k) {
        clients.push_back(std::make_unique<Client>(QString()));
        ASSERT_TRUE(clients.back()->open(web->port())) << k;
    }
    Client extra{QString()};
    EXPECT_FALSE(extra.open(web->port()));
    EXPECT_EQ(web->clientCount(), WebServer::kMaxClientsPerAddress);
    // Other addresses have their own.
    std::vector<std::unique_ptr<QTcpSocket>> others;
    for (int k = 0; k < WebServer::kMaxClientsPerAddress; ++k)
        others.push_back(rawClient(web->port(), host, QStringLiteral("127.0.0.%1").arg(2 + k % 2)));
    EXPECT_TRUE(waitUntil([&] { return web->clientCount() == 2 * WebServer::kMaxClientsPerAddress; }, 2000));

    // The rack stops the deck: every client hears the new deck list.
    deck.reset();
    ASSERT_TRUE(waitUntil([&] { return clients.front()->ofType("decks").size() == 2; }, 2000));
    EXPECT_EQ(clients.front()->ofType("decks")[1].value("decks").toArray(), QJsonArray{});
    EXPECT_EQ(get("/api/decks/a").status, 404);
}

TEST_F(WebServerTest, SlowHeadsFromOneAddressLeaveOthersServed) {
    const QByteArray partial = "GET / HTTP/1.1\r\nHost: " + host + "\r\n";
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    for (int k = 0; k < 40; ++k) slow.push_back(rawClient(web->port(), host, QStringLiteral("127.0.0.2"), partial));
    ASSERT_TRUE(waitUntil([&] { return web->counters().dropped >= 36; }, 2000));
    EXPECT_EQ(web->unfinishedCount(), WebServer::kMaxRequestsPerAddress);
    QElapsedTimer page;
    page.start();
    EXPECT_EQ(exchange(web->port(), "GET / HTTP/1.1\r\nHost: " + host + "\r\n\r\n", QStringLiteral("127.0.0.1")).status, 200);
    EXPECT_LT(page.elapsed(), 1000);
    // The four left are closed when their 3 s are up, not before.
    auto open = [&] {
        return std::count_if(slow.begin(), slow.end(),
                             [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
    };
    EXPECT_EQ(open(), WebServer::kMaxRequestsPerAddress);
    ASSERT_TRUE(waitUntil([&] { return open() == 0; }, WebServer::kRequestTimeoutMs + 1000));
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), WebServer::kRequestTimeoutMs * 9 / 10);
    EXPECT_EQ(web->unfinishedCount(), 0);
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

TEST_F(WebServerTest, ASocketThatStopsReadingOrAnsweringIsDropped) {
    start({}, {}, [](WebServer::Config& c) {
        c.pingIntervalMs = 50;
        c.pongTimeoutMs = 200;
    });
    // Our messages to one that never reads.
    std::unique_ptr<QTcpSocket> s = rawClient(web->port(), host, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(waitUntil([&] { return web->clientCount() == 1; }, 2000));
    const QJsonObject big{{"deck", "a"}, {"detail", QString(4000, QLatin1Char('e'))}};
    for (int k = 0; k < 20000 && web->clientCount() == 1; ++k) {
        web->eventLogged(big);
        if (k % 100 == 0) QCoreApplication::processEvents();
    }
    EXPECT_EQ(web->clientCount(), 0);
    EXPECT_EQ(web->counters().dropped, 1u);

    // Pings from one that never reads: Qt answers each with a pong, and the
    // pongs may not pile up.
    s = rawClient(web->port(), host, QStringLiteral("127.0.0.1"));
    s->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    ASSERT_TRUE(waitUntil([&] { return web->clientCount() == 1; }, 2000));
    QByteArray pings;
    for (int k = 0; k < 8000; ++k) pings += QByteArray("\x89\xfd\0\0\0\0", 6) + QByteArray(125, 'p');  // masked with 0
    const qint64 before = residentBytes();
    qint64 most = before, sent = 0;
    while (web->clientCount() == 1 && sent < (qint64(512) << 20) && s->state() == QAbstractSocket::ConnectedState) {
        if (s->bytesToWrite() < 4 * pings.size()) {
            s->write(pings);
            sent += pings.size();
        }
        QCoreApplication::processEvents();
        most = std::max(most, residentBytes());
    }
    EXPECT_EQ(web->clientCount(), 0) << sent << " bytes of pings";
    EXPECT_EQ(web->counters().dropped, 2u);
    EXPECT_LT(most - before, qint64(64) << 20) << "resident memory grew by " << (most - before);

    // One that stops answering pings goes; one that answers stays.
    Client live{QString()};
    ASSERT_TRUE(live.open(web->port()));
    s = rawClient(web->port(), host, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(waitUntil([&] { return web->clientCount() == 2; }, 2000));
    EXPECT_TRUE(waitUntil([&] { return web->clientCount() == 1; }, 1000));
    spin(300);
    EXPECT_EQ(web->clientCount(), 1);
    EXPECT_EQ(live.socket.state(), QAbstractSocket::ConnectedState);
}

// Decks against simulated recorders on 127.0.126.N, ticking at a few
// milliseconds, shown instead of the fixture's unapplied deck.
class WebServerLive : public WebServerTest {
protected:
    void TearDown() override {
        web.reset();
        decks.clear();
        sims.clear();
    }
    Deck& live(const QString& name, int n, const qz7sim::Config& config = {}) {
        qz7sim::SimOptions options;
        options.address = QHostAddress(QStringLiteral("127.0.126.%1").arg(n));
        sims.push_back(std::make_unique<qz7sim::SimServer>(config, options));
        QString error;
        EXPECT_TRUE(sims.back()->start(&error)) << error.toStdString();
        DevicePair pair;
        pair.first = pair.second = options.address.toString();
        pair.single = true;
        decks.push_back(std::make_unique<Deck>(pair, LinkTiming{std::chrono::milliseconds(1), std::chrono::milliseconds(3)}));
        Deck& d = *decks.back();
        d.setName(name);
        d.start();
        d.apply(0, Origin::panel());
        return d;
    }
    static bool settled(Deck& d) {
        return waitUntil([&] { return d.monitor().state() == LinkMonitor::State::Ok && d.commandsWaiting() == 0; }, 3000);
    }
    // The messages of client c for request id, of one type.
    static QList<QJsonObject> of(const Client& c, const QString& type, int id) {
        QList<QJsonObject> out;
        for (const QJsonObject& m : c.ofType(type))
            if (m.value("id").toInt() == id) out << m;
        return out;
    }
    static const QJsonObject* finalOutcome(const Client& c, int id, const QString& deck, QJsonObject& kept) {
        for (const QJsonObject& m : of(c, "outcome", id))
            if (m.value("deck").toString() == deck && m.value("final").toBool()) return &(kept = m);
        return nullptr;
    }

    std::vector<std::unique_ptr<qz7sim::SimServer>> sims;
    std::vector<std::unique_ptr<Deck>> decks;
};

TEST_F(WebServerLive, OutcomesGoToTheClientThatAskedAndARollIsOneGroup) {
    qz7sim::Config refusing;
    refusing.refuseRecord = true;
    Deck& p = live("p", 1, refusing);
    Deck& q = live("q", 2);
    Deck& r = live("r", 3);
    ASSERT_TRUE(settled(p) && settled(q) && settled(r));
    web->setDecks({&p, &q, &r});
    Client asker(QStringLiteral("http://") + host), other(QStringLiteral("http://") + host);
    ASSERT_TRUE(asker.open(web->port()) && other.open(web->port()));
    sims[2]->stall(6000);

    QJsonObject got;
    asker.socket.sendTextMessage(R"({"id":1,"deck":"p","op":"play"})");
    ASSERT_TRUE(waitUntil([&] { return finalOutcome(asker, 1, "p", got); }, 3000));
    const QList<QJsonObject> played = of(asker, "outcome", 1);
    EXPECT_EQ(played.first().value("outcome").toString(), "sent");
    EXPECT_FALSE(played.first().value("final").toBool());
    EXPECT_EQ(got.value("outcome").toString(), "confirmed");
    EXPECT_EQ(got.value("transport").toString(), "PLAY");
    EXPECT_EQ(got.value("op").toString(), "play");
    EXPECT_EQ(got.value("group").toInt(), 0);
    EXPECT_TRUE(other.ofType("outcome").isEmpty()) << "only the client that asked";

    // A roll: the silent deck refuses by itself, the others run under one group.
    ASSERT_TRUE(waitUntil([&] { return r.monitor().state() == LinkMonitor::State::NoReply; }, 5000));
    asker.socket.sendTextMessage(R"({"id":2,"decks":["q","r","p","q"],"op":"rec","confirm":1})");
    QJsonObject recP, recQ;
    ASSERT_TRUE(waitUntil([&] { return finalOutcome(asker, 2, "p", recP) && finalOutcome(asker, 2, "q", recQ); }, 3000));
    const QList<QJsonObject> acks = of(asker, "ack", 2), refusals = of(asker, "refused", 2);
    ASSERT_EQ(acks.size(), 2);
    ASSERT_EQ(refusals.size(), 1);
    const int group = acks[0].value("group").toInt();
    EXPECT_GT(group, 0);
    EXPECT_EQ(acks[0].value("deck").toString(), "q");
    EXPECT_EQ(acks[1].value("deck").toString(), "p");
    EXPECT_EQ(acks[1].value("group").toInt(), group);
    EXPECT_EQ(refusals[0].value("deck").toString(), "r");
    EXPECT_EQ(refusals[0].value("group").toInt(), group);
    EXPECT_TRUE(refusals[0].value("reason").toString().startsWith("no reply from 127.0.126.3 for "))
        << refusals[0].value("reason").toString().toStdString();
    EXPECT_EQ(recQ.value("outcome").toString(), "confirmed");
    EXPECT_EQ(recQ.value("group").toInt(), group);
    EXPECT_EQ(recP.value("outcome").toString(), "not confirmed");
    EXPECT_EQ(recP.value("transport").toString(), "PLAY");
    EXPECT_EQ(recP.value("group").toInt(), group);
    asker.socket.sendTextMessage(R"({"id":3,"decks":["p","q","r","s"],"op":"stop"})");
    ASSERT_TRUE(waitUntil([&] { return !of(asker, "refused", 3).isEmpty(); }, 2000));
    EXPECT_EQ(of(asker, "refused", 3).first().value("reason").toString(), "a roll names at most 3 decks");
    EXPECT_TRUE(of(asker, "ack", 3).isEmpty());

    // An alarm goes to every client and into the state; alarm/ack clears it.
    sims[1]->recorder().raiseError("FAN STOP");
    const auto alarmed = [&](const QString& text) {
        for (const QJsonObject& m : other.ofType("state"))
            if (m.value("deck").toString() == "q" && m.value("alarm").toString() == text) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return alarmed("recorder error: FAN STOP"); }, 3000));
    EXPECT_EQ(other.ofType("alarm").value(0),
              (QJsonObject{{"type", "alarm"}, {"deck", "q"}, {"text", "recorder error: FAN STOP"}}));
    other.got.clear();
    asker.socket.sendTextMessage(R"({"id":4,"deck":"q","op":"alarm/ack"})");
    ASSERT_TRUE(waitUntil([&] { return alarmed("") && of(asker, "ack", 4).size() == 1; }, 3000));
    EXPECT_EQ(q.alarm(), "");
}

TEST_F(WebServerLive, WaitHoldsTheAnswerUntilTheOutcomeAndFilledListsNumberTheirLines) {
    qz7sim::Config config;
    config.files = 3;
    config.cues = 6;
    config.cueGaps = {2, 3, 4};
    config.refuseRecord = true;
    Deck& d = live("p", 4, config);
    ASSERT_TRUE(settled(d) && waitUntil([&] { return d.retrieveAvailable(); }, 3000));
    ASSERT_TRUE(d.retrieve(Origin::panel()).queued());
    ASSERT_TRUE(waitUntil([&] { return !d.retrieveProgress().running && d.commandsWaiting() == 0; }, 10000));
    web->setDecks({&d});

    // Only the filled lines, numbered as the lists show them.
    const auto numbers = [&](const QByteArray& kind) {
        std::vector<int> out;
        const QJsonObject list = get("/api/decks/p/" + kind + "?filled=1").json().object();
        EXPECT_EQ(list.value("kind").toString(), QString::fromLatin1(kind));
        for (const QJsonValue& e : list.value("entries").toArray()) {
            const int n = e.toObject().value("number").toInt();
            const std::string& line = d.listLines(kind == "files" ? MediaList::Files : MediaList::Cues).at(n - (kind == "files"));
            EXPECT_EQ(e.toObject().value("line").toString().toStdString(), line);
            out.push_back(n);
        }
        return out;
    };
    EXPECT_EQ(numbers("files"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(numbers("cues"), (std::vector<int>{0, 1, 5}));
    const QJsonArray all = get("/api/decks/p/cues").json().object().value("lines").toArray();
    EXPECT_EQ(all.size(), static_cast<qsizetype>(d.listLines(MediaList::Cues).size()));

    Reply r = post("/api/decks/p/play?wait=1", "");
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    QJsonObject o = r.json().object();
    EXPECT_EQ(o.value("ok").toBool(), true);
    EXPECT_EQ(o.value("outcome").toString(), "confirmed");
    EXPECT_EQ(o.value("transport").toString(), "PLAY");
    r = post("/api/decks/p/rec?wait=1", R"({"confirm":1})");
    ASSERT_EQ(r.status, 504) << r.body.toStdString();
    o = r.json().object();
    EXPECT_EQ(o.value("outcome").toString(), "not confirmed");
    EXPECT_EQ(o.value("transport").toString(), "PLAY");
    EXPECT_EQ(o.value("note").toString(), "") << "it was sent";
    EXPECT_FALSE(o.contains("ok"));
    r = post("/api/decks/p/ee?wait=1", "");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.json().object().value("outcome").toString(), "sent");
    EXPECT_EQ(post("/api/decks/p/stop", "").body, R"({"ok":true})");


    // A held answer outlives neither its client nor its deck.
    ASSERT_TRUE(waitUntil([&] { return d.commandsWaiting() == 0; }, 2000));
    const auto ask = [&](QTcpSocket& s, const QByteArray& op, const QByteArray& body) {
        s.connectToHost(QHostAddress::LocalHost, web->port());
        EXPECT_TRUE(s.waitForConnected(2000));
        s.write("POST /api/decks/p/" + op + "?wait=1 HTTP/1.1\r\nHost: " + host +
                "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        return waitUntil([&] { return web->unfinishedCount() == 1 && d.commandsWaiting() == 0; }, 2000);
    };
    QTcpSocket gone, waiting;
    ASSERT_TRUE(ask(gone, "rec", R"({"confirm":1})"));
    gone.abort();
    ASSERT_TRUE(waitUntil([&] { return web->unfinishedCount() == 0; }, 2000));
    ASSERT_TRUE(ask(waiting, "rec", R"({"confirm":1})")) << waiting.readAll().toStdString();
    decks.clear();
    ASSERT_TRUE(waitUntil([&] { return waiting.bytesAvailable() > 0 || waiting.state() != QAbstractSocket::ConnectedState; }, 2000));
    const QByteArray answer = waiting.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 504")) << answer.toStdString();
    EXPECT_TRUE(answer.contains(R"("note":"deck p left")")) << answer.toStdString();
    EXPECT_EQ(web->unfinishedCount(), 0);
}

}  // namespace
}  // namespace qz7

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
