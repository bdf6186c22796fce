// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/serverprocess.h"
#include "protocolclient.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <enet/enet.h>

namespace {

// The samples of an OpenMetrics text by name, labels included; empty when
// the text does not end as OpenMetrics demands.
QMap<QString, double> samples(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    if (!text.endsWith("# EOF\n"))
        return {};
    QMap<QString, double> values;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int space = line.lastIndexOf(' ');
        values.insert(QString::fromLatin1(line.left(space)), line.mid(space + 1).toDouble());
    }
    return values;
}

} // namespace

// The metrics file follows a game: the seats as players come and go, the
// ticks at their pace, the bytes sent, a burst the rate limit drops, and the
// last counts as the server ends.
class TestServerMetrics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void followsAGame();
};

void TestServerMetrics::initTestCase()
{
    QCOMPARE(enet_initialize(), 0);
}

void TestServerMetrics::cleanupTestCase()
{
    enet_deinitialize();
}

void TestServerMetrics::followsAGame()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("chompo.prom"));
    ServerProcess server;
    QVERIFY(server.start(
        {"--maxplayers", "3", "--bots", "2", "--rounds", "2", "--rejoin-seconds", "0", "--metrics-file", path}));

    // Written as soon as the server waits for its players.
    QMap<QString, double> values;
    QTRY_VERIFY_WITH_TIMEOUT(!(values = samples(path)).isEmpty(), 3000);
    QCOMPARE(values.value("chompo_seats"), 3.0);
    QCOMPARE(values.value("chompo_humans"), 0.0);
    QCOMPARE(values.value("chompo_bots"), 2.0);
    QCOMPARE(values.value("chompo_round"), 0.0);
    QCOMPARE(values.value("chompo_rounds"), 2.0);
    QCOMPARE(values.value("chompo_ticks_total", -1), 0.0);

    ProtocolClient player;
    QVERIFY(player.connectTo(server.port()));
    ProtoBuf::Init init;
    QVERIFY(player.receiveInit(&init));
    // One burst beyond the rate limit: the limit's second holds 40.
    for (int message = 0; message < 100; ++message)
        QVERIFY(player.sendDirection(1));
    const QDateTime written = QFileInfo(path).lastModified();
    QElapsedTimer playing;
    playing.start();
    // The next writing comes within 10 s; the player keeps answering.
    while (QFileInfo(path).lastModified() == written && playing.elapsed() < 12000) {
        QByteArray payload;
        player.receive(&payload, 50);
    }
    const qint64 played = playing.elapsed();
    values = samples(path);
    QCOMPARE(values.value("chompo_humans"), 1.0);
    QCOMPARE(values.value("chompo_bots"), 2.0);
    // The round the server had begun when it wrote the file: the player
    // may have been eaten, and its round over, by then.
    server.poll();
    const double roundsBegun = server.linesStartingWith("[Game] New round starts...").size();
    QVERIFY(roundsBegun >= 1);
    QCOMPARE(values.value("chompo_round"), roundsBegun);
    // Four ticks a second since the game began, give or take one.
    const double ticks = values.value("chompo_ticks_total");
    QVERIFY2(qAbs(ticks - played / 250.0) <= 2, qPrintable(QString::number(ticks)));
    QVERIFY(qAbs(values.value("chompo_tick_interval_seconds{quantile=\"0.5\"}") - 0.25) < 0.01);
    QVERIFY(values.value("chompo_tick_interval_seconds{quantile=\"0.99\"}") >= 0.25);
    QVERIFY(values.value("chompo_sent_bytes_total") > 0);
    QCOMPARE(values.value("chompo_dropped_messages_total"), 60.0);
    QCOMPARE(values.value("chompo_cut_off_peers_total", -1), 0.0);
    QCOMPARE(values.value("chompo_handshake_timeouts_total", -1), 0.0);

    // Without a rejoin window the last player's leaving ends the game, and
    // the file keeps its last counts.
    player.disconnect();
    QVERIFY(server.waitForExit(10000));
    const QMap<QString, double> last = samples(path);
    QCOMPARE(last.value("chompo_humans"), 0.0);
    QCOMPARE(last.value("chompo_bots"), 3.0);
    QVERIFY(last.value("chompo_ticks_total") >= ticks);
    // The game may end before another update goes out.
    QVERIFY(last.value("chompo_sent_bytes_total") >= values.value("chompo_sent_bytes_total"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({"chompo.prom"}));
}

QTEST_MAIN(TestServerMetrics)
#include "tst_servermetrics.moc"
