// GET /metrics: the text of a real deck against the simulator as Prometheus's
// own checker reads it, the counters moving with what the deck does, the
// route under the rules of /api, and the cost of a rack's page.
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

#include "deck/deck.h"
#include "deck/deck_view.h"
#include "log/event_log.h"
#include "remote/metrics.h"
#include "remote/web_server.h"
#include "simserver.h"
#include "wait_for.h"

namespace qz7 {
namespace {

using test::waitUntil;

// The value of one series ("qz7_deck_link_up{deck=\"a\"}"), -1 when absent.
double value(const QByteArray& text, const QByteArray& series) {
    const qsizetype at = text.startsWith(series + ' ') ? 0 : text.indexOf('\n' + series + ' ');
    if (at < 0) return -1;
    const qsizetype from = at + (at > 0) + series.size() + 1;
    return text.mid(from, text.indexOf('\n', from) - from).toDouble();
}

// promtool check metrics: "" when it finds nothing, else what it says.
std::string promtoolCheck(const QByteArray& text) {
    QProcess p;
    p.start(QStringLiteral("promtool"), {QStringLiteral("check"), QStringLiteral("metrics")});
    if (!p.waitForStarted(5000)) return "promtool did not start (scripts/setup installs the package prometheus)";
    p.write(text);
    p.closeWriteChannel();
    p.waitForFinished(10000);
    const QByteArray said = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? std::string()
                                                                       : "promtool: " + said.toStdString();
}

QByteArray ops(const char* deck, const char* origin, const char* outcome) {
    return QByteArray("qz7_operations_total{deck=\"") + deck + "\",origin=\"" + origin + "\",outcome=\"" + outcome +
           "\"}";
}

// A deck against one simulated recorder on loopback, ticking at a few milliseconds.
TEST(Metrics, RealDeckReadsAsPrometheusTextAndCounts) {
    qz7sim::SimOptions options;
    options.address = QHostAddress(QStringLiteral("127.0.187.1"));
    qz7sim::SimServer sim({}, options);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    DevicePair pair;
    pair.first = pair.second = options.address.toString();
    pair.single = true;
    auto deck = std::make_unique<Deck>(pair, LinkTiming{std::chrono::milliseconds(1), std::chrono::milliseconds(1)});
    deck->setName(QStringLiteral("a"));
    QTemporaryDir dir;
    EventLog log(LogOptions{true, dir.path(), 7});
    Metrics metrics;
    metrics.setEventLog(log);
    metrics.attach(*deck);
    metrics.attach(*deck);  // twice is once
    auto now = [&](const QByteArray& series) { return value(metrics.render(), series); };

    deck->start();
    EXPECT_EQ(now("qz7_deck_link_up{deck=\"a\"}"), 0);
    EXPECT_EQ(now("qz7_log_on"), 1);
    deck->apply(0, Origin::panel());
    ASSERT_TRUE(waitUntil([&] { return deck->retrieveAvailable() && !deck->view().state().transport.empty(); }, 3000));
    QByteArray text = metrics.render();
    EXPECT_EQ(promtoolCheck(text), "");
    EXPECT_EQ(value(text, "qz7_deck_link_up{deck=\"a\"}"), 1);
    EXPECT_EQ(value(text, "qz7_deck_seconds_since_reply{deck=\"a\"}"), 0);
    EXPECT_EQ(value(text, "qz7_deck_transport{deck=\"a\",transport=\"STOP\"}"), 1);
    EXPECT_EQ(value(text, "qz7_deck_recording{deck=\"a\"}"), 0);
    EXPECT_EQ(value(text, "qz7_deck_alarm{deck=\"a\"}"), 0);
    EXPECT_EQ(value(text, ops("a", "panel", "refused")), 0);

    // Refusals count at once; a queued operation only by its final report.
    EXPECT_FALSE(deck->errorReset(Origin::panel()).queued());
    EXPECT_FALSE(deck->errorReset(Origin::panel()).queued());
    ASSERT_TRUE(deck->record(Origin::key("F7")).queued());
    ASSERT_TRUE(waitUntil([&] { return now(ops("a", "key", "confirmed")) == 1; }, 3000));
    text = metrics.render();
    EXPECT_EQ(value(text, ops("a", "panel", "refused")), 2);
    EXPECT_EQ(value(text, ops("a", "key", "sent")), 0);
    EXPECT_EQ(value(text, ops("a", "key", "not confirmed")), 0);
    EXPECT_EQ(value(text, "qz7_deck_recording{deck=\"a\"}"), 1);
    EXPECT_EQ(value(text, "qz7_deck_transport{deck=\"a\",transport=\"REC\"}"), 1);
    EXPECT_EQ(value(text, "qz7_deck_transport{deck=\"a\",transport=\"STOP\"}"), -1) << "only the current word";

    // A Retrieve the recorder never answers ends incomplete and counts once,
    // however often its progress is told afterwards. Its grace seconds pass
    // on a clock of our own.
    qint64 ms = 0;
    deck->setClockForTesting([&] { return ms; });
    sim.stall(10000);
    ASSERT_TRUE(deck->retrieve(Origin::rack()).queued());
    ASSERT_TRUE(waitUntil([&] { return (ms += 50, deck->retrieveProgress().incomplete); }, 8000));
    emit deck->retrieveProgressChanged();
    EXPECT_EQ(now("qz7_deck_retrieves_incomplete_total{deck=\"a\"}"), 1);
    ASSERT_TRUE(waitUntil([&] { return now("qz7_deck_link_up{deck=\"a\"}") == 0; }, 3000));
    EXPECT_GE(now("qz7_deck_seconds_since_reply{deck=\"a\"}"), 1);
    EXPECT_EQ(now("qz7_deck_alarm{deck=\"a\"}"), 1) << "link lost while recording";
    EXPECT_FALSE(deck->play(Origin::web("127.0.0.1")).queued()) << "a silent deck refuses motion";
    EXPECT_EQ(now(ops("a", "web", "refused")), 1);

    // A name with the characters a label must escape still reads.
    deck->setName(QStringLiteral("st\"u\\d\nio \u00e9"));
    text = metrics.render();
    EXPECT_EQ(promtoolCheck(text), "");
    EXPECT_EQ(value(text, "qz7_deck_link_up{deck=\"st\\\"u\\\\d\\nio \xc3\xa9\"}"), 0) << text.toStdString();

    // A deck that leaves (a rack reload) leaves the page.
    deck.reset();
    text = metrics.render();
    EXPECT_FALSE(text.contains("deck=")) << text.toStdString();
    EXPECT_EQ(promtoolCheck(text), "");
}

// The route: the same served networks, Host and token as /api.
TEST(MetricsRoute, AsksWhatTheApiAsks) {
    WebServer::Config config;
    config.served = WebOptions{}.servedNetworks();
    config.token = QStringLiteral("correct-horse-battery");
    WebServer web(config);
    QString error;
    ASSERT_TRUE(web.start(&error)) << error.toStdString();
    const QByteArray page = "# TYPE qz7_log_on gauge\nqz7_log_on 0\n";
    web.setMetrics([&] { return page; });
    auto get = [&](const QByteArray& headers) {
        QTcpSocket s;
        QByteArray all;
        QObject::connect(&s, &QTcpSocket::readyRead, [&] { all += s.readAll(); });
        s.connectToHost(QHostAddress::LocalHost, web.port());
        s.write("GET /metrics HTTP/1.1\r\n" + headers + "\r\n");
        waitUntil([&] { return s.state() == QAbstractSocket::UnconnectedState; }, 3000);
        return all + s.readAll();
    };
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(web.port()) + "\r\n";
    EXPECT_TRUE(get(host).startsWith("HTTP/1.1 401"));
    EXPECT_TRUE(get(host + "Authorization: Bearer wrong-horse-battery\r\n").startsWith("HTTP/1.1 401"));
    EXPECT_TRUE(get("Host: evil.example\r\nAuthorization: Bearer correct-horse-battery\r\n").startsWith("HTTP/1.1 403"));
    const QByteArray ok = get(host + "Authorization: Bearer correct-horse-battery\r\n");
    EXPECT_TRUE(ok.startsWith("HTTP/1.1 200")) << ok.toStdString();
    EXPECT_TRUE(ok.contains("\r\nContent-Type: text/plain; version=0.0.4; charset=utf-8\r\n"));
    EXPECT_TRUE(ok.endsWith("\r\n\r\n" + page));
}

// A rack of eight decks: every series of each, and what a scrape costs.
TEST(MetricsRack, EightDecks) {
    std::vector<std::unique_ptr<Deck>> decks;
    Metrics metrics;
    for (int k = 0; k < 8; ++k) {
        DevicePair pair;
        pair.first = QStringLiteral("127.0.187.%1").arg(10 + k);
        pair.single = true;
        decks.push_back(std::make_unique<Deck>(pair));
        decks.back()->setName(QStringLiteral("studio-%1").arg(k));
        metrics.attach(*decks.back());
    }
    QByteArray text = metrics.render();
    constexpr int kRuns = 500;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < kRuns; ++k) text = metrics.render();
    const double us = clock.nsecsElapsed() / 1000.0 / kRuns;
    std::cout << "render of 8 decks: " << us << " us, " << text.size() << " bytes, " << text.count('\n')
              << " lines\n";
    EXPECT_EQ(promtoolCheck(text), "");
    EXPECT_EQ(text.count("qz7_operations_total{deck=\"studio-7\""), Metrics::kOrigins * Metrics::kOutcomes.size());
    EXPECT_EQ(text.count("qz7_deck_link_up{"), 8);
}

}  // namespace
}  // namespace qz7
