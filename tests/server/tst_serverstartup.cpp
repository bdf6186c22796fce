// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/freeport.h"
#include "fixtures/serverprocess.h"
#include "net/recordingfile.h"

#include <QHostInfo>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString goldenRecording()
{
    return QDir(qEnvironmentVariable("CHOMPO_SOURCE_DIR"))
        .filePath(QStringLiteral("tests/server/recordings/three-seats-two-bots-two-rounds.chompo"));
}

ProtoBuf::RecordedEvent seatEvent(void (ProtoBuf::RecordedEvent::*set)(quint32), quint32 seat)
{
    ProtoBuf::RecordedEvent recorded;
    (recorded.*set)(seat);
    return recorded;
}

ProtoBuf::RecordedEvent tickEvent(quint64 number)
{
    ProtoBuf::RecordedEvent recorded;
    recorded.set_tick(number);
    return recorded;
}

ProtoBuf::RecordedEvent flagEvent(void (ProtoBuf::RecordedEvent::*set)(bool))
{
    ProtoBuf::RecordedEvent recorded;
    (recorded.*set)(true);
    return recorded;
}

// The start of a game the real server recorded: its header and the first
// round's opening update, after which events are added as given, each times
// times over.
QByteArray realOpeningThen(const QList<ProtoBuf::RecordedEvent> &events, int times)
{
    RecordingReader reader;
    ProtoBuf::RecordedEvent opening;
    if (!reader.open(goldenRecording()) || reader.next(&opening) != RecordingReader::Result::Record)
        return QByteArray();
    QByteArray bytes
        = RecordingFile::Magic + RecordingFile::encodeRecord(reader.header()) + RecordingFile::encodeRecord(opening);
    QByteArray more;
    for (const ProtoBuf::RecordedEvent &recorded : events)
        more += RecordingFile::encodeRecord(recorded);
    return bytes + more.repeated(times);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Arguments separated by single spaces; {port} stands for a free port.
QStringList words(const QString &arguments, quint16 port = 0)
{
    return QString(arguments)
        .replace(QLatin1String("{port}"), QString::number(port))
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

const char *const helpText = "\n"
                             "Usage: server [OPTION]\n"
                             "Usage: server -h\n"
                             "\n"
                             "  -b, --bind <bind_address>\n"
                             "  Specifies the ip address on which the server listens for connections\n"
                             "  Default: 0.0.0.0\n"
                             "\n"
                             "  -p, --port <port>\n"
                             "  Specifies the port on which the server listens for connections\n"
                             "  Default: 7321\n"
                             "\n"
                             "  -m, --maxplayers [1..4]\n"
                             "  Specifies the maximum number of players/chompos\n"
                             "  Default: 4\n"
                             "\n"
                             "  --bots [0..maxplayers-1]\n"
                             "  Specifies the number of AI chompos/bots\n"
                             "  Default: 0\n"
                             "\n"
                             "  --bot-level easy|normal|hard\n"
                             "  Specifies how well the bots play\n"
                             "  Default: normal\n"
                             "\n"
                             "  --nocolorblocks\n"
                             "  Disable random colorized blocks\n"
                             "\n"
                             "  --block-warnings\n"
                             "  Announces every colorized block 6 ticks before it takes its color\n"
                             "\n"
                             "  -r, --rounds [0 | 1..n]\n"
                             "  Number of rounds to play\n"
                             "  Default: 3\n"
                             "\n"
                             "  -h, --help\n"
                             "  Prints this help message\n"
                             "\n"
                             "  --discovery-port <port>\n"
                             "  Specifies the port on which the server answers players looking for games\n"
                             "  Default: 7322\n"
                             "\n"
                             "  --no-discovery\n"
                             "  Do not answer players looking for games\n"
                             "\n"
                             "  --rejoin-seconds [0..86400]\n"
                             "  Seconds a dropped player may take to rejoin its seat, 0 turns rejoining off\n"
                             "  Default: 60\n"
                             "\n"
                             "  --spectators [0..64]\n"
                             "  Specifies the number of clients that may watch the game\n"
                             "  Default: 8\n"
                             "\n"
                             "  --seed <number>\n"
                             "  Seeds the game's random choices: the same seed and the same moves play the same game\n"
                             "  Default: a new random seed for every game\n"
                             "\n"
                             "  --record <directory>\n"
                             "  Records the game as it is played to a new file in the directory\n"
                             "\n"
                             "  --metrics-file <file>\n"
                             "  Writes the server's counts as OpenMetrics text to the file every 10 seconds\n"
                             "\n"
                             "  --verify <file>\n"
                             "  Plays a recorded game again, checks every update and prints the final scores\n"
                             "\n"
                             "  --announce <host[:port]>\n"
                             "  Lists the game with the game directory at host, UDP port 7323 unless given; give it "
                             "once for each directory\n"
                             "\n"
                             "  --name <text>\n"
                             "  The game's name in the lists of the game directories\n"
                             "  Default: @HOST@'s game\n"
                             "\n"
                             "  --upnp\n"
                             "  Asks the home router through UPnP IGD to forward the game port, so that players on the "
                             "internet can join\n"
                             "\n"
                             "  --starter-secret-stdin\n"
                             "  Reads a secret from standard input: the client that shows it may start the game early\n"
                             "\n"
                             "\n";

} // namespace

class TestServerStartup : public QObject
{
    Q_OBJECT

private slots:
    void noArgumentsUseTheDefaults();
    void help_data();
    void help();
    void invalidOption_data();
    void invalidOption();
    void acceptedOptions_data();
    void acceptedOptions();
    void unusableHost_data();
    void unusableHost();
    void versionIsPrinted_data();
    void versionIsPrinted();
    void verifyRefusesWhatNoGameRecords_data();
    void verifyRefusesWhatNoGameRecords();
    void verifyCleansNamesForTheTerminal();
    void signalEndsVerification_data();
    void signalEndsVerification();
};

void TestServerStartup::noArgumentsUseTheDefaults()
{
    // Stopped as soon as the settings show: the default port belongs to
    // whoever plays on this machine.
    QScopedPointer<ServerProcess> server(new ServerProcess);
    server->run({});
    QVERIFY(server->waitForLine("[Server] Number of rounds: 3", 5000));
    const QStringList lines = server->linesStartingWith("[Server]");
    server.reset();
    QCOMPARE(lines.mid(0, 4),
             QStringList({"[Server] Running server...", "[Server] Max players: 4", "[Server] Number of bots: 0",
                          "[Server] Number of rounds: 3"}));
}

void TestServerStartup::help_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::newRow("-h") << "-h";
    QTest::newRow("--help") << "--help";
    QTest::newRow("with valid options") << QStringLiteral("--port %1 --rounds 5 -m 3 --help").arg(freeUdpPort());
    QTest::newRow("an invalid option is not reported") << "--port 0 --maxplayers 2 -h";
}

void TestServerStartup::help()
{
    QFETCH(QString, arguments);
    ServerProcess server;
    server.run(words(arguments));
    QVERIFY(server.waitForExit(5000));
    QCOMPARE(server.exitCode(), 1);
    QCOMPARE(server.standardOutput(), QByteArray(helpText).replace("@HOST@", QHostInfo::localHostName().toLocal8Bit()));
    QCOMPARE(server.errorOutput(), QString());
}

void TestServerStartup::invalidOption_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("message");

    const QString port = QStringLiteral("Invalid port-option: %1 \nPort must be between 1 and 65535 \n");
    const QString maxPlayers = QStringLiteral("Invalid maxplayers-option: %1 \nMaxplayers must be between 1 and 4 \n");
    const QString bots = QStringLiteral("Invalid numbots-options: %1 \nAI chompos/bots must be between 0 and %2 \n");

    QTest::newRow("port 0") << "--port 0" << port.arg("0");
    QTest::newRow("port 65536") << "--port 65536" << port.arg("65536");
    QTest::newRow("port not a number") << "-p x" << port.arg("x");
    QTest::newRow("bind to a host name") << "--bind localhost"
                                         << "Invalid bind-option: localhost \nBind address must be an ip address \n";
    QTest::newRow("two players") << "--maxplayers 2"
                                 << "2 player game is not supported (who wins if a player gets eaten?) \n";
    QTest::newRow("no players") << "--maxplayers 0" << maxPlayers.arg("0");
    QTest::newRow("five players") << "-m 5" << maxPlayers.arg("5");
    QTest::newRow("as many bots as seats") << "--bots 4" << bots.arg("4").arg(3);
    QTest::newRow("bots bound follows maxplayers") << "--maxplayers 3 --bots 3" << bots.arg("3").arg(2);
    QTest::newRow("one seat, one bot") << "--maxplayers 1 --bots 1" << bots.arg("1").arg(0);
    const QString botLevel = QStringLiteral("Invalid bot-level-option: %1 \nBot level must be easy, normal or hard \n");
    QTest::newRow("unknown bot level") << "--bot-level expert" << botLevel.arg("expert");
    QTest::newRow("bot level in capitals") << "--bot-level HARD" << botLevel.arg("HARD");
    const QString seed
        = QStringLiteral("Invalid seed-option: %1 \nSeed must be a number between 0 and 18446744073709551615 \n");
    QTest::newRow("seed not a number") << "--seed x" << seed.arg("x");
    QTest::newRow("negative seed") << "--seed -3" << seed.arg("-3");
    QTest::newRow("seed beyond 64 bits") << "--seed 18446744073709551616" << seed.arg("18446744073709551616");
    const QString record
        = QStringLiteral("Invalid record-option: %1 \nRecord needs a directory the server may write to \n");
    QTest::newRow("record into a missing directory")
        << "--record /nonexistent/chompo" << record.arg("/nonexistent/chompo");
    QTest::newRow("record into a file") << "--record /dev/null" << record.arg("/dev/null");
    QTest::newRow("negative rounds") << "--rounds -1"
                                     << "Invalid number of rounds:  -1 \n\n";
    const QString discoveryPort
        = QStringLiteral("Invalid discovery-port-option: %1 \nPort must be between 1 and 65535 \n");
    QTest::newRow("discovery port 0") << "--discovery-port 0" << discoveryPort.arg("0");
    QTest::newRow("discovery port not a number") << "--discovery-port x" << discoveryPort.arg("x");
    QTest::newRow("only the first of several: port")
        << "--rounds -1 --bots 9 --maxplayers 2 --bind foo --port 0" << port.arg("0");
    QTest::newRow("only the first of several: bind")
        << "--rounds -1 --bots 9 --maxplayers 2 --bind foo"
        << "Invalid bind-option: foo \nBind address must be an ip address \n";
    QTest::newRow("only the first of several: maxplayers")
        << "--rounds x --bots 9 --maxplayers 5" << maxPlayers.arg("5");
    QTest::newRow("only the first of several: bots") << "-r x --bots 9" << bots.arg("9").arg(3);

    const QString rejoin
        = QStringLiteral("Invalid rejoin-seconds-option: %1 \nRejoin seconds must be between 0 and 86400 \n");
    const QString spectators = QStringLiteral("Invalid spectators-option: %1 \nSpectators must be between 0 and 64 \n");
    QTest::newRow("rejoin window beyond a day") << "--rejoin-seconds 86401" << rejoin.arg("86401");
    QTest::newRow("negative rejoin window") << "--rejoin-seconds -5" << rejoin.arg("-5");
    QTest::newRow("too many spectators") << "--spectators 65" << spectators.arg("65");
    QTest::newRow("spectators not a number") << "--spectators many" << spectators.arg("many");
    const QString noValue = QStringLiteral("Invalid option: %1 \nThe option needs a value \n");
    QTest::newRow("verify without a file") << "--verify" << noValue.arg("--verify");
    QTest::newRow("verify with an empty file name") << "--verify=" << noValue.arg("--verify");
    QTest::newRow("port without a number") << "--rounds 2 --port" << noValue.arg("--port");
    QTest::newRow("the first options are checked first") << "--spectators 99 --rounds x"
                                                         << "Invalid number of rounds:  x \n\n";
}

void TestServerStartup::invalidOption()
{
    QFETCH(QString, arguments);
    QFETCH(QString, message);
    ServerProcess server;
    server.run(words(arguments));
    QVERIFY(server.waitForExit(5000));
    QCOMPARE(server.exitCode(), 1);
    QCOMPARE(server.errorOutput(), message);
    QCOMPARE(server.outputLines(), QStringList());
}

void TestServerStartup::acceptedOptions_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("bind address in the listening line")
        << "--port {port} --bind 127.0.0.1"
        << QStringList({"[Server] Max players: 4", "[Server] Number of bots: 0", "[Server] Number of rounds: 3",
                        "[Server] Listening on: 127.0.0.1:{port}"});
    QTest::newRow("one seat, endless rounds")
        << "--port {port} --maxplayers 1 --rounds 0"
        << QStringList({"[Server] Max players: 1", "[Server] Number of bots: 0", "[Server] Number of rounds: 0",
                        "[Server] Listening on: 0.0.0.0:{port}"});
    QTest::newRow("three bots of four seats")
        << "--port {port} --bots 3"
        << QStringList({"[Server] Max players: 4", "[Server] Number of bots: 3", "[Server] Number of rounds: 3",
                        "[Server] Listening on: 0.0.0.0:{port}"});
    QTest::newRow("short forms") << "-p {port} -m 3 --bots 2 -r 7 -b 127.0.0.1"
                                 << QStringList({"[Server] Max players: 3", "[Server] Number of bots: 2",
                                                 "[Server] Number of rounds: 7",
                                                 "[Server] Listening on: 127.0.0.1:{port}"});
    QTest::newRow("unknown options do not stop it")
        << "--port {port} --colour red extra"
        << QStringList({"[Server] Max players: 4", "[Server] Number of bots: 0", "[Server] Number of rounds: 3",
                        "[Server] Listening on: 0.0.0.0:{port}"});
    QTest::newRow("rejoining off, no spectators")
        << "--port {port} --rejoin-seconds 0 --spectators 0"
        << QStringList({"[Server] Max players: 4", "[Server] Number of bots: 0", "[Server] Number of rounds: 3",
                        "[Server] Listening on: 0.0.0.0:{port}"});
    QTest::newRow("hard bots") << "--port {port} --bots 3 --bot-level hard"
                               << QStringList({"[Server] Max players: 4", "[Server] Number of bots: 3",
                                               "[Server] Number of rounds: 3",
                                               "[Server] Listening on: 0.0.0.0:{port}"});
    QTest::newRow("highest port") << "--port 65535"
                                  << QStringList({"[Server] Max players: 4", "[Server] Number of bots: 0",
                                                  "[Server] Number of rounds: 3"});
}

void TestServerStartup::acceptedOptions()
{
    QFETCH(QString, arguments);
    QFETCH(QStringList, lines);
    const quint16 port = freeUdpPort();
    lines.replaceInStrings(QStringLiteral("{port}"), QString::number(port));
    ServerProcess server;
    server.run(words(arguments, port));
    QVERIFY(server.waitForLine(lines.last(), 5000));
    const QStringList written = server.linesStartingWith("[Server]");
    QCOMPARE(written.mid(0, lines.size() + 1), QStringList({"[Server] Running server..."}) + lines);
    QVERIFY(!server.errorOutput().contains("Invalid"));
}

void TestServerStartup::unusableHost_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<bool>("portTaken");
    QTest::addColumn<QString>("error");
    QTest::newRow("IPv6 address") << "--bind ::1" << false
                                  << "An error occurred while trying to create an ENet server host on ::1 port {port}: "
                                     "ENet listens on IPv4 addresses only\n";
    QTest::newRow("port in use")
        << "" << true
        << "An error occurred while trying to create an ENet server host on 0.0.0.0 port {port}: "
           "Address already in use\n";
    QTest::newRow("port in use on one address") << "--bind 127.0.0.1" << true
                                                << "An error occurred while trying to create an ENet server host on "
                                                   "127.0.0.1 port {port}: Address already in use\n";
}

void TestServerStartup::unusableHost()
{
    QFETCH(QString, arguments);
    QFETCH(bool, portTaken);
    QFETCH(QString, error);
    ServerProcess first;
    quint16 port = freeUdpPort();
    if (portTaken) {
        QVERIFY(first.start(words(arguments)));
        port = first.port();
    }
    ServerProcess server;
    server.run(QStringList{"--port", QString::number(port)} + words(arguments));
    QVERIFY(server.waitForExit(5000));
    QCOMPARE(server.exitCode(), 1);
    QCOMPARE(server.errorOutput(), error.replace(QLatin1String("{port}"), QString::number(port)));
    QCOMPARE(server.linesStartingWith("[Server] Listening"), QStringList());
    QCOMPARE(server.linesStartingWith("[Server]").size(), 4);
}

void TestServerStartup::versionIsPrinted_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::newRow("alone") << "--version";
    QTest::newRow("among other options") << QStringLiteral("--port %1 --version --rounds 2").arg(freeUdpPort());
    QTest::newRow("before a help request") << "--version -h";
}

void TestServerStartup::versionIsPrinted()
{
    QFETCH(QString, arguments);
    ServerProcess server;
    server.run(words(arguments));
    QVERIFY(server.waitForExit(5000));
    QCOMPARE(server.exitCode(), 0);
    QCOMPARE(server.standardOutput(), QByteArray("Chompo Server " CHOMPO_VERSION "\n"));
    QCOMPARE(server.errorOutput(), QString());
}

void TestServerStartup::verifyRefusesWhatNoGameRecords_data()
{
    using Event = ProtoBuf::RecordedEvent;
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("report");

    // Each would have piled up updates, built a maze per record, or lengthened
    // every tick, for as long as the file went on.
    QTest::newRow("ticks without their updates")
        << realOpeningThen({tickEvent(1), tickEvent(2)}, 1) << "tick 1: the recording lacks an update the game sent";
    QTest::newRow("round ends in the opening pause") << realOpeningThen({flagEvent(&Event::set_round_over)}, 1000)
                                                     << "tick 0: the recording ends a round that is not finished";
    QTest::newRow("round ends in play") << realOpeningThen(
        {flagEvent(&Event::set_play_begins), flagEvent(&Event::set_round_over)}, 1)
                                        << "tick 0: the recording ends a round that is not finished";
    QTest::newRow("play begins twice") << realOpeningThen({flagEvent(&Event::set_play_begins)}, 2)
                                       << "tick 0: play begins outside a round's opening pause";
    QTest::newRow("a player's seat turned into a bot again and again")
        << realOpeningThen({seatEvent(&Event::set_bot_seat, 0)}, 1000)
        << "tick 0: a bot was recorded for seat 1, which a bot plays already";
    QTest::newRow("a bot's seat turned into a bot")
        << realOpeningThen({seatEvent(&Event::set_bot_seat, 1)}, 1)
        << "tick 0: a bot was recorded for seat 2, which a bot plays already";
    QTest::newRow("a player returns to the seat it plays")
        << realOpeningThen({seatEvent(&Event::set_player_seat, 0)}, 1)
        << "tick 0: a return was recorded for seat 1, which its player plays";
}

// A crafted file costs what the game it claims to be would cost: the first
// event no server could have recorded ends the verification as damaged.
void TestServerStartup::verifyRefusesWhatNoGameRecords()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, report);
    QVERIFY(!contents.isEmpty());
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("crafted.chompo"));
    QVERIFY(writeFile(path, contents));
    ServerProcess verifier;
    verifier.run({"--verify", path});
    QVERIFY(verifier.waitForExit(10000));
    QCOMPARE(verifier.exitCode(), 1);
    QCOMPARE(verifier.outputLines(), QStringList{report});
}

void TestServerStartup::verifyCleansNamesForTheTerminal()
{
    RecordingReader reader;
    QVERIFY(reader.open(goldenRecording()));
    ProtoBuf::RecordingHeader header = reader.header();
    header.mutable_seats(0)->set_name("\x1b]0;owned\x07\x1b[2J\xc2\x9b"
                                      "31mEve");
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("names.chompo"));
    QVERIFY(writeFile(path, RecordingFile::Magic + RecordingFile::encodeRecord(header)));
    ServerProcess verifier;
    verifier.run({"--verify", path});
    QVERIFY(verifier.waitForExit(10000));
    QCOMPARE(verifier.exitCode(), 2);
    const QString report = QString::fromUtf8(verifier.standardOutput());
    QVERIFY2(report.startsWith(QStringLiteral("red    ]0;owned[2J31mEv 0\n")), qPrintable(report));
    for (const QChar c : report)
        QVERIFY2(c == QLatin1Char('\n') || c.isPrint(),
                 qPrintable(QStringLiteral("U+%1 in the report").arg(c.unicode(), 4, 16)));
}

void TestServerStartup::signalEndsVerification_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

// Stopped while it reads its recording, here from a pipe that never
// finishes, the verifier ends by the signal as a program without a handler
// does, at the first signal.
void TestServerStartup::signalEndsVerification()
{
    QFETCH(int, signalNumber);
    QTemporaryDir directory;
    const QString pipePath = directory.filePath(QStringLiteral("recording.chompo"));
    QCOMPARE(mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);
    QProcess verifier;
    verifier.start(QDir(qEnvironmentVariable("CHOMPO_BIN_DIR")).filePath(QStringLiteral("server")),
                   {"--verify", pipePath});
    QVERIFY(verifier.waitForStarted(5000));
    // The pipe opens for writing once the verifier has opened it for reading.
    int writer = -1;
    QElapsedTimer waited;
    for (waited.start(); writer < 0 && waited.elapsed() < 5000; QTest::qWait(10))
        writer = ::open(QFile::encodeName(pipePath).constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY(writer >= 0);
    QCOMPARE(::write(writer, RecordingFile::Magic.constData(), 4), ssize_t(4));
    QTest::qWait(100);
    QCOMPARE(::kill(static_cast<pid_t>(verifier.processId()), signalNumber), 0);
    const bool ended = verifier.waitForFinished(5000);
    ::close(writer);
    QVERIFY2(ended || verifier.waitForFinished(5000), "the verifier went on after the signal");
    QVERIFY(ended);
    QCOMPARE(verifier.exitStatus(), QProcess::CrashExit);
    QCOMPARE(verifier.exitCode(), signalNumber);
}

QTEST_MAIN(TestServerStartup)
#include "tst_serverstartup.moc"
