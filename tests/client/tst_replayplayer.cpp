// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/recordingbuilder.h"
#include "model/map.h"
#include "replay/recordedgame.h"
#include "replay/replayplayer.h"
#include "sharedfacts.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QString goldenRecording()
{
    return QDir(QString::fromLocal8Bit(qgetenv("CHOMPO_SOURCE_DIR")))
        .filePath(QStringLiteral("tests/server/recordings/three-seats-two-bots-two-rounds.chompo"));
}

// The marks of the updates a spy caught, in order.
QList<quint32> marks(const QSignalSpy &spy)
{
    QList<quint32> shown;
    for (const QList<QVariant> &arguments : spy)
        shown << RecordingBuilder::markOf(arguments.at(0).value<ProtoBuf::MapUpdate>());
    return shown;
}
}

Q_DECLARE_METATYPE(ProtoBuf::MapUpdate)

// Recordings read into rounds of steps, and played at their pace.
class TestReplayPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void recordedGameKeepsItsRoundsAndPauses();
    void unplayableFilesAreRefused_data();
    void unplayableFilesAreRefused();
    void unreadableFilesAreRefused();
    void cutFileKeepsItsWholeRecords();
    void blocksAboutToChangeAreTold();

    void playsStepByStep();
    void speedSetsThePace_data();
    void speedSetsThePace();
    void pauseStopsTheClock();
    void roundJumpsLandOnOpenings();
    void endSaysWhetherTheFileWasCut();
    void clockPlaysByItself();

private:
    QString path(const QString &name) const;
    RecordedGame load(const RecordingBuilder &builder);

    QTemporaryDir folder;
};

void TestReplayPlayer::initTestCase()
{
    qRegisterMetaType<ProtoBuf::MapUpdate>();
    QVERIFY(folder.isValid());
}

QString TestReplayPlayer::path(const QString &name) const
{
    return folder.filePath(name);
}

RecordedGame TestReplayPlayer::load(const RecordingBuilder &builder)
{
    const QString file = path(QStringLiteral("game.chompo"));
    RecordedGame game;
    if (!builder.save(file) || !game.load(file))
        qWarning("%s", qPrintable(game.error()));
    return game;
}

void TestReplayPlayer::recordedGameKeepsItsRoundsAndPauses()
{
    // A game the real server played: each round opens with its eating
    // order, and its figures move an opening pause of ticks later.
    RecordedGame game;
    QVERIFY2(game.load(goldenRecording()), qPrintable(game.error()));
    QCOMPARE(game.seats(), 3u);
    QCOMPARE(game.roundCount(), 2);
    QVERIFY(!game.isCutOff());
    for (int round = 0; round < game.roundCount(); ++round) {
        const int start = game.roundStart(round);
        QCOMPARE(game.roundOf(start), round);
        const ReplayStep &opening = game.steps().at(start);
        QVERIFY(!opening.afterTick);
        ProtoBuf::MapUpdate update;
        QVERIFY(update.ParseFromString(opening.updates.first().toStdString()));
        QVERIFY(update.eating_order_size() > 0);
        // Told as the round and the rounds of the header, for the round's card.
        QCOMPARE(update.round(), quint32(round + 1));
        QCOMPARE(update.rounds(), 2u);

        int ticks = 0;
        int step = start;
        while (!game.steps().at(step).playBegins) {
            ++step;
            QVERIFY(step < game.steps().size());
            ticks += game.steps().at(step).afterTick;
        }
        QVERIFY(qAbs(ticks * SharedFacts::TickMsec - SharedFacts::OpeningPauseMsec) <= SharedFacts::TickMsec);
    }
}

void TestReplayPlayer::unplayableFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QTest::newRow("foreign") << QByteArray("PNG and so on, not a game") << QStringLiteral("is not a Chompo recording");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("is not a Chompo recording");
    QTest::newRow("later format") << RecordingBuilder(3, 2).twoRounds().data()
                                  << QStringLiteral("recording format 2 is not known to this program");
    QTest::newRow("damaged header") << RecordingFile::Magic + QByteArray("\x03\xff\xff\xff", 4)
                                    << QStringLiteral("header is damaged");
    QTest::newRow("seats the game cannot have")
        << RecordingBuilder(9).twoRounds().data() << QStringLiteral("the recording's header names 9 seats");
    QTest::newRow("damaged record")
        << RecordingBuilder().opening(1).tick(1, 2).raw(QByteArray("\x02\xff\xff", 3)).tick(2, 3).data()
        << QStringLiteral("a record after tick 1 is damaged");
    QTest::newRow("update of the wrong size")
        << RecordingBuilder().opening(1).tickOnly(1).mapUpdate(FakeServer::encode(FakeServer::update({1}, {1}))).data()
        << QStringLiteral("the update of tick 1 is damaged");
    // A tick sends one update: bare ticks would fill the memory with steps
    // that show nothing and take hours to play.
    QTest::newRow("ticks without their updates")
        << RecordingBuilder().opening(1).tick(1, 2).tickOnly(2).tickOnly(3).tick(4, 3).data()
        << QStringLiteral("the recording holds no update of tick 2");
    QTest::newRow("a tick of two updates")
        << RecordingBuilder()
               .opening(1)
               .tick(1, 2)
               .mapUpdate(FakeServer::encode(FakeServer::update({3, 0, 0}, {3, 0, 0})))
               .data()
        << QStringLiteral("tick 1 holds more than one update");
    QTest::newRow("no round") << RecordingBuilder().tickOnly(1).tickOnly(2).data()
                              << QStringLiteral("holds no round to play");
    const QByteArray header = RecordingBuilder().data();
    QTest::newRow("cut before the first round") << header + RecordingBuilder().opening(1).data().mid(header.size(), 5)
                                                << QStringLiteral("is cut off before its first round");
}

void TestReplayPlayer::unplayableFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString file = path(QStringLiteral("bad.chompo"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();

    RecordedGame game;
    QVERIFY(!game.load(file));
    QVERIFY2(game.error().contains(reason), qPrintable(game.error()));
    QVERIFY2(game.error().contains(file), qPrintable(game.error()));
    QCOMPARE(game.roundCount(), 0);
    QVERIFY(game.steps().isEmpty());
}

void TestReplayPlayer::unreadableFilesAreRefused()
{
    RecordedGame game;
    const QString missing = path(QStringLiteral("missing.chompo"));
    QVERIFY(!game.load(missing));
    QVERIFY(game.error().startsWith(missing));
    QVERIFY(!game.load(folder.path()));
    QVERIFY2(game.error().startsWith(folder.path()), qPrintable(game.error()));

    // Larger than any game: refused without reading it.
    const QString huge = path(QStringLiteral("huge.chompo"));
    QFile big(huge);
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write(RecordingBuilder().twoRounds().data());
    QVERIFY(big.resize((qint64(512) << 20) + 1));
    big.close();
    QVERIFY(!game.load(huge));
    QVERIFY2(game.error().contains(QStringLiteral("too large")), qPrintable(game.error()));
    QFile::remove(huge);
}

void TestReplayPlayer::cutFileKeepsItsWholeRecords()
{
    // Cut inside the update of tick 6: everything before it stays.
    const QByteArray whole = RecordingBuilder().twoRounds().data();
    const QByteArray upToTick6 = RecordingBuilder()
                                     .opening(100, {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")})
                                     .tick(1, 101)
                                     .tick(2, 102)
                                     .playBegins()
                                     .tick(3, 103)
                                     .tick(4, 104)
                                     .roundOver()
                                     .opening(200)
                                     .tick(5, 201)
                                     .tickOnly(6)
                                     .data();
    RecordingBuilder cut(3);
    cut.raw(whole.mid(cut.data().size(), upToTick6.size() - cut.data().size() + 40));
    const RecordedGame game = load(cut);
    QVERIFY(game.isCutOff());
    QCOMPARE(game.roundCount(), 2);
    QCOMPARE(game.steps().size(), game.roundStart(1) + 3);
    QVERIFY(game.steps().last().updates.isEmpty());
    QCOMPARE(game.steps().at(game.steps().size() - 2).updates.size(), 1);
}

// The updates of a recording hold no countdowns: the replay tells them
// from the colourings and ends that follow, as the server told a client
// that reads them.
void TestReplayPlayer::blocksAboutToChangeAreTold()
{
    constexpr quint32 Seats = 2;
    constexpr quint32 Red = 1;
    const int block = 3 * MapHeight + 4;
    const int figure = 10 * MapHeight + 8;
    // The grid words of the updates of play, one a tick; every one moves a
    // figure, as play does.
    QList<QList<QPair<int, quint32>>> play;
    for (int tick = 0; tick < 9; ++tick)
        play.append({{figure + tick % 2, Cell::Actor | Red}});
    play[4].append({block, Cell::Block | Red});
    play[8].append({block, Cell::Block});

    RecordingBuilder builder(Seats, RecordingFile::FormatVersion, 3);
    ProtoBuf::MapUpdate opening = FakeServer::update({0, 0}, {0, 0}, {1, 2, 1});
    opening.set_field(block, Cell::Block);
    builder.mapUpdate(FakeServer::encode(opening)).tick(1, 0).playBegins();
    quint64 tick = 2;
    for (const QList<QPair<int, quint32>> &words : qAsConst(play)) {
        ProtoBuf::MapUpdate update = FakeServer::update({0, 0}, {0, 0});
        for (const QPair<int, quint32> &word : words)
            update.set_field(word.first, word.second);
        ProtoBuf::RecordedEvent event;
        event.set_tick(tick++);
        builder.add(event).mapUpdate(FakeServer::encode(update));
    }
    // The closing pause.
    builder.tick(tick, 0);

    const RecordedGame game = load(builder);
    QList<QString> told;
    for (const ReplayStep &step : game.steps()) {
        for (const QByteArray &bytes : step.updates) {
            ProtoBuf::MapUpdate update;
            QVERIFY(update.ParseFromArray(bytes.constData(), bytes.size()));
            QString countdowns;
            for (const ProtoBuf::BlockCountdown &coming : update.coming_colors())
                countdowns += QStringLiteral("+%1/%2/%3").arg(coming.cell()).arg(coming.ticks()).arg(coming.color());
            for (const ProtoBuf::BlockCountdown &fading : update.fading_colors())
                countdowns += QStringLiteral("-%1/%2/%3").arg(fading.cell()).arg(fading.ticks()).arg(fading.color());
            told << countdowns;
        }
    }
    const QString coming = QStringLiteral("+%1/%2/1").arg(block);
    const QString fading = QStringLiteral("-%1/%2/1").arg(block);
    // The block takes red in the fifth update of play, told in the three
    // before it, and turns plain in the ninth, told in the four before it
    // in which it is red; the pauses tell nothing.
    QCOMPARE(told,
             (QList<QString>{QString(), QString(), QString(), coming.arg(3), coming.arg(2), coming.arg(1),
                             fading.arg(4), fading.arg(3), fading.arg(2), fading.arg(1), QString(), QString()}));
}

void TestReplayPlayer::playsStepByStep()
{
    ReplayPlayer player(load(RecordingBuilder().twoRounds()));
    QSignalSpy updates(&player, &ReplayPlayer::updateShown);
    QSignalSpy play(&player, &ReplayPlayer::playBegins);
    player.start();
    QCOMPARE(marks(updates), QList<quint32>{100});
    QCOMPARE(player.currentRound(), 0);
    QVERIFY(player.isRunning());

    player.advance();
    player.advance();
    QCOMPARE(marks(updates), (QList<quint32>{100, 101, 102}));
    // The pause ends after the update of its tick.
    QCOMPARE(play.count(), 1);

    // The last tick of a round and the next opening come together.
    player.advance();
    player.advance();
    QCOMPARE(marks(updates).mid(3), (QList<quint32>{103, 104, 200}));
    QCOMPARE(player.currentRound(), 1);
    QCOMPARE(play.count(), 1);
}

void TestReplayPlayer::speedSetsThePace_data()
{
    QTest::addColumn<qreal>("speed");
    QTest::addColumn<int>("interval");
    QTest::newRow("half") << 0.5 << 2 * SharedFacts::TickMsec;
    QTest::newRow("as played") << 1.0 << SharedFacts::TickMsec;
    QTest::newRow("double") << 2.0 << SharedFacts::TickMsec / 2;
    QTest::newRow("fourfold") << 4.0 << 63;
}

void TestReplayPlayer::speedSetsThePace()
{
    QFETCH(qreal, speed);
    QFETCH(int, interval);
    ReplayPlayer player(load(RecordingBuilder().twoRounds()));
    QCOMPARE(player.tickInterval(), SharedFacts::TickMsec);
    player.start();
    QSignalSpy state(&player, &ReplayPlayer::stateChanged);
    player.setSpeed(speed);
    QCOMPARE(player.speed(), speed);
    QCOMPARE(player.tickInterval(), interval);
    QCOMPARE(state.count(), speed == 1.0 ? 0 : 1);
    QVERIFY(player.isRunning());
    // A speed of nothing would stop time.
    player.setSpeed(0);
    QCOMPARE(player.speed(), speed);
}

void TestReplayPlayer::pauseStopsTheClock()
{
    ReplayPlayer player(load(RecordingBuilder().twoRounds()));
    QSignalSpy paused(&player, &ReplayPlayer::pausedChanged);
    player.start();
    player.setPaused(true);
    QVERIFY(player.isPaused());
    QVERIFY(!player.isRunning());
    player.setPaused(true);
    QCOMPARE(paused.count(), 1);

    // A jump while paused shows the opening and stays paused.
    QSignalSpy updates(&player, &ReplayPlayer::updateShown);
    player.nextRound();
    QCOMPARE(marks(updates), QList<quint32>{200});
    QVERIFY(!player.isRunning());

    player.setPaused(false);
    QVERIFY(player.isRunning());
    QCOMPARE(paused.count(), 2);
    QCOMPARE(paused.last().at(0).toBool(), false);
}

void TestReplayPlayer::roundJumpsLandOnOpenings()
{
    struct Case {
        const char *name;
        int ticksFirst;
        void (ReplayPlayer::*jump)();
        QList<quint32> shown;
        int round;
    };
    const Case cases[] = {
        {"next from the middle of the first", 2, &ReplayPlayer::nextRound, {200}, 1},
        {"previous from the first starts it again", 3, &ReplayPlayer::previousRound, {100}, 0},
        {"previous from the second", 6, &ReplayPlayer::previousRound, {100}, 0},
        {"no next after the last", 6, &ReplayPlayer::nextRound, {}, 1},
    };
    for (const Case &test : cases) {
        ReplayPlayer player(load(RecordingBuilder().twoRounds()));
        QSignalSpy play(&player, &ReplayPlayer::playBegins);
        player.start();
        for (int tick = 0; tick < test.ticksFirst; ++tick)
            player.advance();
        QSignalSpy updates(&player, &ReplayPlayer::updateShown);
        const int playsBefore = play.count();
        (player.*test.jump)();
        QVERIFY2(marks(updates) == test.shown, test.name);
        QVERIFY2(player.currentRound() == test.round, test.name);
        QVERIFY2(player.hasNextRound() == (test.round == 0), test.name);
        // The opening pause comes again, as the players saw it.
        QVERIFY2(play.count() == playsBefore, test.name);
        QVERIFY2(player.isRunning(), test.name);
    }
}

void TestReplayPlayer::endSaysWhetherTheFileWasCut()
{
    for (bool cut : {false, true}) {
        RecordingBuilder builder;
        builder.twoRounds();
        if (cut)
            builder.raw(QByteArray("\x30\x08", 2));
        ReplayPlayer player(load(builder));
        QCOMPARE(player.game().isCutOff(), cut);
        QSignalSpy finished(&player, &ReplayPlayer::finished);
        player.start();
        for (int step = 0; step < 8; ++step)
            player.advance();
        QVERIFY(finished.isEmpty());
        player.advance();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(0).toBool(), cut);
        QVERIFY(player.isFinished());
        QVERIFY(!player.isRunning());
        player.advance();
        QCOMPARE(finished.count(), 1);

        // Back into the game after its end.
        player.previousRound();
        QVERIFY(!player.isFinished());
        QVERIFY(player.isRunning());
        QCOMPARE(player.currentRound(), 0);
    }
}

void TestReplayPlayer::clockPlaysByItself()
{
    ReplayPlayer player(load(RecordingBuilder().twoRounds()));
    QSignalSpy finished(&player, &ReplayPlayer::finished);
    QSignalSpy updates(&player, &ReplayPlayer::updateShown);
    player.setSpeed(4);
    player.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(marks(updates), (QList<quint32>{100, 101, 102, 103, 104, 200, 201, 202, 203, 204}));
}

QTEST_GUILESS_MAIN(TestReplayPlayer)
#include "tst_replayplayer.moc"
