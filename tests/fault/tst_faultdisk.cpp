// SPDX-License-Identifier: GPL-3.0-or-later
#include "faultfigures.h"
#include "fixtures/freeport.h"
#include "fixtures/serverprocess.h"
#include "honestplayer.h"
#include "net/recordingfile.h"
#include "peerprocess.h"
#include "protocolclient.h"

#include <QApplication>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Room for the first round's opening and a few ticks of its play.
constexpr qint64 RoomBytes = 16 * 1024;
// Less than a recording's header.
constexpr qint64 HeaderlessRoomBytes = 4;
constexpr int GameTimeout = 90000;

// A tmpfs of RoomBytes mounted on a folder in a mount namespace of this
// process's own, so that no other program sees it; it is unmounted when
// the object goes, and the namespace ends with the process.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &folder)
        : path(folder.toLocal8Bit())
    {
        const QByteArray options = "size=" + QByteArray::number(RoomBytes);
        mounted = ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && ::mount("chompo-record", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }

    ~SmallDisk()
    {
        if (mounted)
            ::umount2(path.constData(), MNT_DETACH);
    }

    const QByteArray path;
    bool mounted = false;
};

// Processes started while it lives may write no file beyond room bytes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 room = RoomBytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limit = saved;
        limit.rlim_cur = static_cast<rlim_t>(room);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved); }

private:
    rlimit saved;
};

} // namespace

class TestFaultDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void recordingFailsMidGame_data();
    void recordingFailsMidGame();
    void headerThatCannotBeWrittenIsReportedAfterTheFileName();
};

void TestFaultDisk::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
}

void TestFaultDisk::cleanupTestCase()
{
    enet_deinitialize();
}

void TestFaultDisk::recordingFailsMidGame_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<int>("error");
    QTest::newRow("disk full") << true << ENOSPC;
    QTest::newRow("file size limit") << false << EFBIG;
}

// The recording's writes start failing while the game is played: the server
// says so once, stops recording and plays the game to its end on time; the
// file left behind verifies up to its last whole record.
void TestFaultDisk::recordingFailsMidGame()
{
    QFETCH(bool, fullDisk);
    QFETCH(int, error);
    if (fullDisk && ::geteuid() != 0)
        QSKIP("The full disk is a tmpfs mounted in a mount namespace of its own, which needs root.");

    QTemporaryDir folder;
    const QString recordings = folder.filePath(QStringLiteral("recordings"));
    QVERIFY(QDir().mkpath(recordings));
    std::unique_ptr<SmallDisk> disk;
    if (fullDisk) {
        disk = std::make_unique<SmallDisk>(recordings);
        QVERIFY2(disk->mounted, "could not mount a tmpfs in a mount namespace of its own");
    }

    ServerProcess server;
    const QStringList arguments{"--maxplayers", "3", "--bots", "1", "--rounds", "2", "--record", recordings};
    if (fullDisk) {
        QVERIFY(server.start(arguments));
    } else {
        const FileSizeLimit limit;
        QVERIFY(server.start(arguments));
    }
    // Both players run at the figure that may eat them, so that the rounds
    // end soon.
    HonestPlayer honest;
    QVERIFY(honest.join(server.port()));
    honest.chaseHunter();
    PeerProcess steering(
        {"--port", QString::number(server.port()), "--steer", "--duration", QString::number(GameTimeout)});
    QElapsedTimer clock;
    clock.start();
    while (!steering.waitForLine("seated", 0) && clock.elapsed() < 5000)
        honest.play(20, &server);
    QVERIFY2(steering.waitForLine("seated", 0), qPrintable(steering.output() + server.output()));

    honest.play(GameTimeout, &server);
    QVERIFY2(server.waitForExit(10000), qPrintable(server.output()));
    QCOMPARE(server.exitCode(), 0);
    QVERIFY2(server.outputLines().contains("[Game] All round finished. Exiting..."), qPrintable(server.output()));
    QVERIFY2(server.linesStartingWith("[Connect] Actor").isEmpty(), qPrintable(server.output()));

    const QStringList files = QDir(recordings).entryList({"*.chompo"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString path = QDir(recordings).filePath(files.first());
    const QStringList warnings = server.errorOutput().split(QLatin1Char('\n')).filter(QStringLiteral("[Record]"));
    QCOMPARE(warnings,
             QStringList({"[Record] Recording stopped, cannot write " + path + ": "
                          + QString::fromLocal8Bit(std::strerror(error))}));
    QCOMPARE(QFileInfo(path).size(), RoomBytes);

    // The file reads up to its last whole record; the game went on long
    // after it and sent every player its update on time.
    RecordingReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.error()));
    quint64 ticks = 0;
    // The last tick whose update the file holds whole, and whether the file
    // stops where an update is due: after a tick, or a round's end that is
    // not the game's.
    quint64 wholeTick = 0;
    bool updateMissing = false;
    ProtoBuf::RecordedEvent event;
    RecordingReader::Result result;
    while ((result = reader.next(&event)) == RecordingReader::Result::Record) {
        if (event.has_tick())
            ticks = event.tick();
        if (event.has_tick() || event.has_round_over())
            updateMissing = true;
        if (event.has_map_update()) {
            wholeTick = ticks;
            updateMissing = false;
        }
    }
    QVERIFY(result == RecordingReader::Result::Cut || result == RecordingReader::Result::End);
    QVERIFY2(static_cast<quint64>(honest.updates()) > ticks + 20,
             qPrintable(QStringLiteral("%1 updates, %2 ticks recorded").arg(honest.updates()).arg(ticks)));
    QVERIFY2(honest.intervalPercentile(99) <= 275, qPrintable(QString::number(honest.intervalPercentile(99))));

    ServerProcess verifier;
    verifier.run({"--verify", path});
    QVERIFY(verifier.waitForExit(10000));
    const QStringList report = verifier.outputLines();
    // The recording stopped long before the game's end: what it holds is
    // proven, the result is not.
    QCOMPARE(verifier.exitCode(), 2);
    const char *where = result == RecordingReader::Result::Cut ? "is cut off in its next record"
        : updateMissing                                        ? "is cut off before its next update"
                                                               : "ends before the last round is over";
    QCOMPARE(report.last(), QStringLiteral("verified up to tick %1: the recording %2").arg(wholeTick).arg(where));

    FaultFigures::add(QStringLiteral("%1: recording stopped in tick %2 at %3 bytes, the game went on to its end, "
                                     "%4 updates in all; honest tick interval p50 %5 ms, p99 %6 ms, peak %7 ms")
                          .arg(QString::fromLatin1(QTest::currentDataTag()))
                          .arg(ticks)
                          .arg(RoomBytes)
                          .arg(honest.updates())
                          .arg(honest.intervalPercentile(50))
                          .arg(honest.intervalPercentile(99))
                          .arg(honest.peakInterval()));
}

// The very first write fails: the output names the file first and then
// says that its recording stopped, in the order it happened.
void TestFaultDisk::headerThatCannotBeWrittenIsReportedAfterTheFileName()
{
    QTemporaryDir folder;
    const quint16 port = freeUdpPort();
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    {
        const FileSizeLimit limit(HeaderlessRoomBytes);
        server.start(QDir(qEnvironmentVariable("CHOMPO_BIN_DIR")).filePath(QStringLiteral("server")),
                     {"--bind", "127.0.0.1", "--port", QString::number(port), "--no-discovery", "--maxplayers", "3",
                      "--bots", "2", "--rounds", "0", "--rejoin-seconds", "0", "--record", folder.path()});
        QVERIFY(server.waitForStarted(5000));
    }
    QByteArray output;
    ProtocolClient player;
    // Reads the server's output, and the player's updates once it plays.
    const auto waitFor = [&](const QByteArray &text) {
        QElapsedTimer clock;
        clock.start();
        ProtoBuf::MapUpdate update;
        while (!output.contains(text) && clock.elapsed() < 10000 && server.state() == QProcess::Running) {
            if (!player.isConnected() || !player.receiveUpdate(&update, 10))
                server.waitForReadyRead(10);
            output += server.readAll();
        }
        return output.contains(text);
    };
    QVERIFY2(waitFor("Waiting for clients"), output.constData());
    QVERIFY(player.connectTo(port));
    QVERIFY2(waitFor("[Record] Recording stopped"), output.constData());
    const int named = output.indexOf("[Server] Recording to: ");
    QVERIFY2(named >= 0 && named < output.indexOf("[Record] Recording stopped"), output.constData());
    player.disconnect();
    QVERIFY2(waitFor("Exiting...") && server.waitForFinished(10000), output.constData());
    QCOMPARE(server.exitCode(), 0);
}

FAULT_SUITE_MAIN(TestFaultDisk)
#include "tst_faultdisk.moc"
