// SPDX-License-Identifier: GPL-3.0-or-later
#include "bots/botlevel.h"
#include "console.h"
#include "fixtures/serverprocess.h"
#include "headlessgame.h"
#include "net/recordingfile.h"
#include "protocolclient.h"
#include "servermode.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int OpeningTicks = HeadlessGame::OpeningTicks;

// A whole game of two rounds without network or timers, recorded: red's
// player steers by a script, the other three seats are bots of the level.
struct LevelGame : HeadlessGame {
    LevelGame(BotLevel level, const QString &directory)
        : HeadlessGame(11, 2, 1)
    {
        settings.botLevel = level;
        recordTo(directory);
    }

protected:
    void readClientUpdates() override
    {
        if (ticksRun % 3 != 0)
            return;
        const Direction wishes[] = {Direction::Left, Direction::Up, Direction::Right, Direction::Down};
        ProtoBuf::ClientUpdate update;
        update.set_new_direction(directionToBits(wishes[(ticksRun / 3) % 4], 0));
        consumeClientUpdate(Color::Red, update);
    }
};

QString recordingIn(const QTemporaryDir &directory)
{
    const QStringList files = QDir(directory.path()).entryList({"*.chompo"}, QDir::Files);
    return files.size() == 1 ? directory.filePath(files.first()) : QString();
}

QByteArray withHeader(const QString &path, const ProtoBuf::RecordingHeader &header)
{
    RecordingReader reader;
    if (!reader.open(path))
        return QByteArray();
    QByteArray bytes = RecordingFile::Magic + RecordingFile::encodeRecord(header);
    ProtoBuf::RecordedEvent event;
    while (reader.next(&event) == RecordingReader::Result::Record)
        bytes += RecordingFile::encodeRecord(event);
    return bytes;
}

// What server --verify says of a file: its exit status and its last line.
QPair<int, QString> verified(const QString &path)
{
    ServerProcess verifier;
    verifier.run({"--verify", path});
    if (!verifier.waitForExit(30000))
        return {-1, QString()};
    return {verifier.exitCode(), verifier.outputLines().value(verifier.outputLines().size() - 1)};
}

} // namespace

class TestServerBotLevels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void recordedGameVerifiesAtItsLevel_data();
    void recordedGameVerifiesAtItsLevel();
    void replayAtAnotherLevelDiffers();
    void serverRecordsItsLevel();
};

void TestServerBotLevels::initTestCase()
{
    serverMode = true;
    setProgressLinesShown(false);
}

void TestServerBotLevels::cleanupTestCase()
{
    setProgressLinesShown(true);
}

void TestServerBotLevels::recordedGameVerifiesAtItsLevel_data()
{
    QTest::addColumn<QString>("level");
    QTest::newRow("easy") << "easy";
    QTest::newRow("normal") << "normal";
    QTest::newRow("hard") << "hard";
}

void TestServerBotLevels::recordedGameVerifiesAtItsLevel()
{
    QFETCH(QString, level);
    BotLevel botLevel;
    QVERIFY(botLevelFromName(level, &botLevel));
    QTemporaryDir directory;
    LevelGame(botLevel, directory.path()).play();
    const QString path = recordingIn(directory);

    RecordingReader reader;
    QVERIFY(reader.open(path));
    // A normal game's header is the one it always was.
    QCOMPARE(reader.header().has_bot_level(), botLevel != BotLevel::Normal);
    if (botLevel != BotLevel::Normal)
        QCOMPARE(QString::fromStdString(reader.header().bot_level()), level);
    QCOMPARE(verified(path), qMakePair(0, QStringLiteral("verified")));
}

// The same inputs with the bots at another level play another game, and
// a level this program does not know is refused.
void TestServerBotLevels::replayAtAnotherLevelDiffers()
{
    QTemporaryDir directory;
    LevelGame(BotLevel::Hard, directory.path()).play();
    const QString path = recordingIn(directory);
    RecordingReader reader;
    QVERIFY(reader.open(path));

    ProtoBuf::RecordingHeader header = reader.header();
    header.clear_bot_level();
    const QString asNormal = directory.filePath(QStringLiteral("normal.chompo"));
    QFile normal(asNormal);
    QVERIFY(normal.open(QIODevice::WriteOnly) && normal.write(withHeader(path, header)) > 0);
    normal.close();
    const QPair<int, QString> replayed = verified(asNormal);
    QCOMPARE(replayed.first, 1);
    QVERIFY2(replayed.second.startsWith(QStringLiteral("tick ")), qPrintable(replayed.second));

    header.set_bot_level("expert");
    const QString asExpert = directory.filePath(QStringLiteral("expert.chompo"));
    QFile expert(asExpert);
    QVERIFY(expert.open(QIODevice::WriteOnly) && expert.write(withHeader(path, header)) > 0);
    expert.close();
    const QPair<int, QString> refused = verified(asExpert);
    QCOMPARE(refused.first, 1);
    QVERIFY2(refused.second.endsWith(QStringLiteral("describes no game this server plays")),
             qPrintable(refused.second));
}

// --bot-level reaches the game: a real server's recording of a game with a
// player who leaves during play names the level and verifies.
void TestServerBotLevels::serverRecordsItsLevel()
{
    QTemporaryDir directory;
    ServerProcess server;
    QVERIFY(server.start({"--bind", "127.0.0.1", "--maxplayers", "3", "--bots", "2", "--rounds", "1", "--bot-level",
                          "hard", "--seed", "5", "--rejoin-seconds", "0", "--record", directory.path()}));
    ProtocolClient player;
    QVERIFY(player.connectTo(server.port()));
    ProtoBuf::Init init;
    QVERIFY(player.receiveInit(&init));
    for (int updates = 0; updates < OpeningTicks + 12; ++updates) {
        ProtoBuf::MapUpdate update;
        QVERIFY2(player.receiveUpdate(&update), qPrintable(server.output()));
    }
    player.disconnect();
    QVERIFY2(server.waitForExit(10000), qPrintable(server.output()));

    RecordingReader reader;
    QVERIFY(reader.open(recordingIn(directory)));
    QCOMPARE(QString::fromStdString(reader.header().bot_level()), QStringLiteral("hard"));
    QCOMPARE(verified(recordingIn(directory)), qMakePair(0, QStringLiteral("verified")));
}

QTEST_MAIN(TestServerBotLevels)
#include "tst_serverbotlevels.moc"
