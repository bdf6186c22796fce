// SPDX-License-Identifier: GPL-3.0-or-later
#include "faultfigures.h"
#include "fixtures/serverprocess.h"
#include "honestplayer.h"
#include "net/disconnectreason.h"
#include "net/recordingfile.h"
#include "peerprocess.h"

#include <QApplication>
#include <QtTest>

#include <memory>
#include <vector>

namespace {
// What a flood may cost the server at most: its resident memory and what
// it writes.
constexpr qint64 MemoryBoundKb = 96 * 1024;
constexpr int ErrorOutputBound = 4096;
constexpr int OutputLineBound = 40;
// Long enough for the opening pause, the cut-off and some play.
constexpr int PlayTime = 12000;
constexpr int Watchers = 3;
constexpr int WatcherRate = 50000;
// A name flood below the message limit: long names, 39 a second.
constexpr int FloodNameBytes = 1000;
constexpr int NameRate = 39;
// What a recording may hold of the two players' inputs in PlayTime: the
// honest one's keys, one name and what the flooder sent before its cut-off.
constexpr qint64 InputBytesBound = 4096;
} // namespace

class TestFaultFloods : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void floodFromTheFirstSecond_data();
    void floodFromTheFirstSecond();
    void rawDatagramsAreIgnored();
    void watchersFloodingKeysAreCutOff();
    void nameFloodLeavesTheRecordingSmall();
};

void TestFaultFloods::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestFaultFloods::cleanupTestCase()
{
    enet_deinitialize();
}

void TestFaultFloods::floodFromTheFirstSecond_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("reason");
    QTest::newRow("valid messages, 1,000 a second") << "valid" << 1000 << "too many messages";
    QTest::newRow("valid messages, 10,000 a second") << "valid" << 10000 << "too many messages";
    QTest::newRow("random bytes, 1,000 a second") << "random" << 1000 << "too many messages";
    QTest::newRow("random bytes, 20 a second") << "random" << 20 << "only invalid messages";
}

void TestFaultFloods::floodFromTheFirstSecond()
{
    QFETCH(QString, kind);
    QFETCH(int, rate);
    QFETCH(QString, reason);

    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "1", "--rounds", "0", "--rejoin-seconds", "0"}));
    HonestPlayer honest;
    QVERIFY(honest.join(server.port()));
    // The flooder takes the last seat, so the game begins with its flood.
    PeerProcess flooder({"--port", QString::number(server.port()), "--flood", kind, "--rate", QString::number(rate),
                         "--duration", QString::number(PlayTime)});
    QElapsedTimer clock;
    clock.start();
    while (!flooder.waitForLine("seated", 0) && clock.elapsed() < 5000)
        honest.play(20, &server);
    QVERIFY2(flooder.waitForLine("seated", 0), qPrintable(flooder.output() + server.output()));

    honest.play(PlayTime, &server);
    QVERIFY(honest.isConnected());
    QVERIFY(server.isRunning());
    QVERIFY(flooder.waitForExit(5000));
    const qint64 memory = FaultFigures::peakMemoryKb(server.processId());

    const QMap<QString, QString> end = flooder.items("end");
    QCOMPARE(end.value("data"), QString::number(disconnectData(DisconnectReason::TooManyMessages)));
    QCOMPARE(server.linesStartingWith("[Connect] Client"),
             QStringList({"[Connect] Client color=blue sent " + reason + " -> Disconnecting..."}));
    QCOMPARE(server.linesStartingWith("[Connect] Actor"), QStringList({"[Connect] Actor color=blue is now a bot"}));
    QVERIFY2(honest.intervalPercentile(99) <= 275, qPrintable(QString::number(honest.intervalPercentile(99))));
    QVERIFY(honest.updates() >= PlayTime / 250 - 4);
    QVERIFY(memory > 0 && memory < MemoryBoundKb);
    QVERIFY(server.errorOutput().size() < ErrorOutputBound);
    QVERIFY(server.outputLines().size() < OutputLineBound);

    FaultFigures::add(QStringLiteral("flood of %1 at %2/s (%3 sent, cut off after %4 ms): honest tick interval "
                                     "p50 %5 ms, p99 %6 ms, peak %7 ms; server peak memory %8 kB, "
                                     "log %9 bytes")
                          .arg(kind)
                          .arg(rate)
                          .arg(end.value("sent"), flooder.items("disconnected").value("after"))
                          .arg(honest.intervalPercentile(50))
                          .arg(honest.intervalPercentile(99))
                          .arg(honest.peakInterval())
                          .arg(memory)
                          .arg(server.standardOutput().size() + server.errorOutput().toLocal8Bit().size()));

    honest.leave();
    QVERIFY(server.waitForExit(10000));
    QCOMPARE(server.exitCode(), 0);
}

void TestFaultFloods::rawDatagramsAreIgnored()
{
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "2", "--rounds", "0", "--rejoin-seconds", "0"}));
    HonestPlayer honest;
    QVERIFY(honest.join(server.port()));
    PeerProcess flooder({"--port", QString::number(server.port()), "--flood", "raw", "--rate", "10000", "--duration",
                         QString::number(PlayTime)});
    honest.play(PlayTime, &server);
    QVERIFY(flooder.waitForLine("end", 5000));
    const qint64 memory = FaultFigures::peakMemoryKb(server.processId());

    QVERIFY(honest.isConnected());
    QVERIFY(server.isRunning());
    QVERIFY(server.linesStartingWith("[Connect] Actor").isEmpty());
    QVERIFY2(honest.intervalPercentile(99) <= 275, qPrintable(QString::number(honest.intervalPercentile(99))));
    QVERIFY(memory > 0 && memory < MemoryBoundKb);
    QVERIFY(server.errorOutput().size() < ErrorOutputBound);
    QVERIFY(server.outputLines().size() < OutputLineBound);
    FaultFigures::add(QStringLiteral("%1 raw datagrams of random bytes at 10000/s: honest tick interval p50 %2 ms, "
                                     "p99 %3 ms, peak %4 ms; server peak memory %5 kB")
                          .arg(flooder.items("end").value("sent"))
                          .arg(honest.intervalPercentile(50))
                          .arg(honest.intervalPercentile(99))
                          .arg(honest.peakInterval())
                          .arg(memory));
    honest.leave();
    QVERIFY(server.waitForExit(10000));
    QCOMPARE(server.exitCode(), 0);
}

// Spectators steer nothing, but what they send costs the server as much as
// a player's keys: each flooding watcher is cut off like a player, and the
// server holds no more of their floods than of one player's.
void TestFaultFloods::watchersFloodingKeysAreCutOff()
{
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "2", "--rounds", "0", "--rejoin-seconds", "0"}));
    HonestPlayer honest;
    QVERIFY(honest.join(server.port()));
    std::vector<std::unique_ptr<PeerProcess>> watchers;
    for (int i = 0; i < Watchers; ++i)
        watchers.push_back(std::make_unique<PeerProcess>(
            QStringList{"--port", QString::number(server.port()), "--watch", "--flood", "valid", "--rate",
                        QString::number(WatcherRate), "--duration", QString::number(PlayTime)}));
    QElapsedTimer clock;
    clock.start();
    const auto allWatching = [&] {
        for (const auto &watcher : watchers) {
            if (!watcher->waitForLine("seated", 0))
                return false;
        }
        return true;
    };
    while (!allWatching() && clock.elapsed() < 5000)
        honest.play(20, &server);
    QVERIFY2(allWatching(), qPrintable(server.output()));

    honest.play(PlayTime, &server);
    QVERIFY(honest.isConnected());
    QVERIFY(server.isRunning());
    const qint64 memory = FaultFigures::peakMemoryKb(server.processId());
    QStringList sent;
    for (const auto &watcher : watchers) {
        QVERIFY(watcher->waitForExit(5000));
        const QMap<QString, QString> end = watcher->items("end");
        QVERIFY2(end.value("data") == QString::number(disconnectData(DisconnectReason::TooManyMessages)),
                 qPrintable(watcher->output() + server.output()));
        sent << QStringLiteral("%1 sent, cut off after %2 ms")
                    .arg(end.value("sent"), watcher->items("disconnected").value("after"));
    }
    const QStringList cutOff = server.linesStartingWith("[Connect] Client address=");
    QCOMPARE(cutOff.size(), Watchers);
    for (const QString &line : cutOff)
        QVERIFY2(line.endsWith(" sent too many messages -> Disconnecting..."), qPrintable(line));
    QCOMPARE(server.linesStartingWith("[Connect] Spectator cut off").size(), Watchers);
    QVERIFY(server.linesStartingWith("[Connect] Actor").isEmpty());
    QVERIFY2(honest.intervalPercentile(99) <= 275, qPrintable(QString::number(honest.intervalPercentile(99))));
    QVERIFY(honest.updates() >= PlayTime / 250 - 4);
    QVERIFY2(memory > 0 && memory < MemoryBoundKb, qPrintable(QString::number(memory)));
    QVERIFY(server.errorOutput().size() < ErrorOutputBound);
    QVERIFY(server.outputLines().size() < OutputLineBound);

    FaultFigures::add(QStringLiteral("%1 watchers flooding valid keys at %2/s each (%3): honest tick interval "
                                     "p50 %4 ms, p99 %5 ms, peak %6 ms; server peak memory %7 kB")
                          .arg(Watchers)
                          .arg(WatcherRate)
                          .arg(sent.join(QStringLiteral("; ")))
                          .arg(honest.intervalPercentile(50))
                          .arg(honest.intervalPercentile(99))
                          .arg(honest.peakInterval())
                          .arg(memory));
    honest.leave();
    QVERIFY(server.waitForExit(10000));
    QCOMPARE(server.exitCode(), 0);
}

// A player sends a long name with every key: only the first name is
// recorded, and only its start, and the flood of bytes is cut off.
void TestFaultFloods::nameFloodLeavesTheRecordingSmall()
{
    QTemporaryDir directory;
    ServerProcess server;
    QVERIFY(server.start(
        {"--maxplayers", "3", "--bots", "1", "--rounds", "0", "--rejoin-seconds", "0", "--record", directory.path()}));
    HonestPlayer honest;
    QVERIFY(honest.join(server.port()));
    PeerProcess flooder({"--port", QString::number(server.port()), "--flood", "names", "--name-bytes",
                         QString::number(FloodNameBytes), "--rate", QString::number(NameRate), "--duration",
                         QString::number(PlayTime)});
    QElapsedTimer clock;
    clock.start();
    while (!flooder.waitForLine("seated", 0) && clock.elapsed() < 5000)
        honest.play(20, &server);
    QVERIFY2(flooder.waitForLine("seated", 0), qPrintable(flooder.output() + server.output()));
    honest.play(PlayTime, &server);
    QVERIFY(flooder.waitForExit(5000));
    const QMap<QString, QString> end = flooder.items("end");
    QVERIFY2(end.value("data") == QString::number(disconnectData(DisconnectReason::TooManyMessages)),
             qPrintable(flooder.output() + server.output()));
    QCOMPARE(server.linesStartingWith("[Connect] Client"),
             QStringList({"[Connect] Client color=blue sent too many messages -> Disconnecting..."}));
    QVERIFY2(honest.intervalPercentile(99) <= 275, qPrintable(QString::number(honest.intervalPercentile(99))));
    honest.leave();
    QVERIFY(server.waitForExit(10000));
    QCOMPARE(server.exitCode(), 0);

    const QStringList files = QDir(directory.path()).entryList({"*.chompo"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString path = directory.filePath(files.first());
    RecordingReader reader;
    QVERIFY(reader.open(path));
    qint64 inputBytes = 0;
    ProtoBuf::RecordedEvent event;
    RecordingReader::Result result;
    while ((result = reader.next(&event)) == RecordingReader::Result::Record)
        inputBytes += event.has_input() ? static_cast<qint64>(event.input().client_update().size()) : 0;
    QCOMPARE(result, RecordingReader::Result::End);
    QVERIFY2(inputBytes < InputBytesBound, qPrintable(QString::number(inputBytes)));
    ServerProcess verifier;
    verifier.run({"--verify", path});
    QVERIFY(verifier.waitForExit(10000));
    QVERIFY2(verifier.outputLines().value(verifier.outputLines().size() - 1).startsWith(QStringLiteral("verified")),
             verifier.standardOutput().constData());

    FaultFigures::add(QStringLiteral("names of %1 bytes at %2/s (%3 sent, cut off after %4 ms): recording of %5 "
                                     "bytes, %6 bytes of it inputs; honest tick interval p99 %7 ms")
                          .arg(FloodNameBytes)
                          .arg(NameRate)
                          .arg(end.value("sent"), flooder.items("disconnected").value("after"))
                          .arg(QFileInfo(path).size())
                          .arg(inputBytes)
                          .arg(honest.intervalPercentile(99)));
}

FAULT_SUITE_MAIN(TestFaultFloods)
#include "tst_faultfloods.moc"
