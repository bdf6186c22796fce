// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "audio/fakeaudioplayer.h"
#include "audio/gaplessaudioplayer.h"
#include "audio/noopaudioplayer.h"
#include "servermode.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// The silent players on their own. No audio manager exists in this process,
// so serverMode may be switched freely.
class TestAudioPlayers : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void noopStateFollowsCommands_data();
    void noopStateFollowsCommands();
    void playFinishesInsideTheCall_data();
    void playFinishesInsideTheCall();
    void noopKeepsTheFlagsItIsGiven();
    void prefinishMarkIsReemitted();

    void fakeWaitsTheSoundLength_data();
    void fakeWaitsTheSoundLength();
    void fakeFinishesWhenTheTimerRunsOut();
    void fakeRestartsWithTheNewLength();

    void gaplessBeforeTheManagerHasNoPlayers();
};

void TestAudioPlayers::cleanup()
{
    serverMode = false;
}

static void apply(AudioPlayer &player, const QString &command)
{
    if (command == QLatin1String("play"))
        player.play();
    else if (command == QLatin1String("playSource"))
        player.play(nullptr, 570);
    else if (command == QLatin1String("pause"))
        player.pause();
    else if (command == QLatin1String("stop"))
        player.stop();
    else
        QFAIL(qPrintable(QStringLiteral("unknown command ") + command));
}

void TestAudioPlayers::noopStateFollowsCommands_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<bool>("paused");

    QTest::newRow("new") << QStringList() << false;
    QTest::newRow("play") << QStringList{"play"} << false;
    QTest::newRow("pause") << QStringList{"pause"} << true;
    QTest::newRow("pause, stop") << QStringList{"pause", "stop"} << false;
    QTest::newRow("pause, play") << QStringList{"pause", "play"} << false;
    QTest::newRow("pause, play source") << QStringList{"pause", "playSource"} << false;
    QTest::newRow("play, pause") << QStringList{"play", "pause"} << true;
}

void TestAudioPlayers::noopStateFollowsCommands()
{
    QFETCH(QStringList, commands);
    QFETCH(bool, paused);

    NoopAudioPlayer player;
    for (const QString &command : commands)
        apply(player, command);

    // A silent play ends before it returns, so the player never stays playing.
    QCOMPARE(player.isPlaying(), false);
    QCOMPARE(player.isPaused(), paused);
    QCOMPARE(player.isStopped(), !paused);
}

void TestAudioPlayers::playFinishesInsideTheCall_data()
{
    QTest::addColumn<bool>("fake");
    QTest::addColumn<QString>("command");

    QTest::newRow("noop play()") << false << "play";
    QTest::newRow("noop play(source, length)") << false << "playSource";
    QTest::newRow("fake play()") << true << "play";
}

void TestAudioPlayers::playFinishesInsideTheCall()
{
    QFETCH(bool, fake);
    QFETCH(QString, command);

    QScopedPointer<AudioPlayer> player(fake ? new FakeAudioPlayer : new NoopAudioPlayer);
    player->pause();
    int finishedCount = 0;
    bool playingWhenFinished = false;
    bool pausedWhenFinished = true;
    connect(player.data(), &AudioPlayer::finished, this, [&] {
        ++finishedCount;
        playingWhenFinished = player->isPlaying();
        pausedWhenFinished = player->isPaused();
    });

    apply(*player, command);

    QCOMPARE(finishedCount, 1);
    QVERIFY(playingWhenFinished);
    QVERIFY(!pausedWhenFinished);
    QVERIFY(player->isStopped());
}

void TestAudioPlayers::noopKeepsTheFlagsItIsGiven()
{
    NoopAudioPlayer player;
    QVERIFY(!player.isWorking());
    QVERIFY(!player.isMuted());

    player.setWorking(true);
    player.setMuted(true);
    QVERIFY(player.isWorking());
    QVERIFY(player.isMuted());

    player.setWorking(false);
    player.setMuted(false);
    QVERIFY(!player.isWorking());
    QVERIFY(!player.isMuted());
}

void TestAudioPlayers::prefinishMarkIsReemitted()
{
    FakeAudioPlayer player;
    QSignalSpy spy(&player, &AudioPlayer::prefinishMarkReached);

    QVERIFY(QMetaObject::invokeMethod(&player, "prefinishMarkReached_ex", Q_ARG(qint32, 100)));

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().value<qint32>(), 100);
}

void TestAudioPlayers::fakeWaitsTheSoundLength_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("interval");

    QTest::newRow("server, round start") << true << 4310 << 4560;
    QTest::newRow("server, die") << true << 1720 << 1970;
    QTest::newRow("client, round start") << false << 4310 << 4310;
    QTest::newRow("client, eat bonus") << false << 570 << 570;
}

void TestAudioPlayers::fakeWaitsTheSoundLength()
{
    QFETCH(bool, server);
    QFETCH(int, length);
    QFETCH(int, interval);

    serverMode = server;
    FakeAudioPlayer player;
    QVERIFY(player.isWorking());
    QSignalSpy finished(&player, &AudioPlayer::finished);

    player.play(nullptr, length);

    auto *timer = player.findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), interval);
    // The server's round pauses rest on this timer; a coarse one fires early.
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    QVERIFY(player.isPlaying());
    QCOMPARE(finished.count(), 0);
}

void TestAudioPlayers::fakeFinishesWhenTheTimerRunsOut()
{
    FakeAudioPlayer player;
    QSignalSpy finished(&player, &AudioPlayer::finished);

    player.play(nullptr, 50);
    // Neither pausing nor stopping holds the timer back.
    player.pause();
    player.stop();

    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!player.isPlaying());
}

void TestAudioPlayers::fakeRestartsWithTheNewLength()
{
    serverMode = true;
    FakeAudioPlayer player;
    QSignalSpy finished(&player, &AudioPlayer::finished);
    QElapsedTimer clock;
    clock.start();

    player.play(nullptr, 4310);
    player.play(nullptr, 200);

    QCOMPARE(player.findChild<QTimer *>()->interval(), 450);
    QVERIFY(finished.wait(4000));
    // Well before the first play's 4560 ms: the second play replaced it.
    QVERIFY(clock.elapsed() < 4000);
    QCOMPARE(finished.count(), 1);
}

void TestAudioPlayers::gaplessBeforeTheManagerHasNoPlayers()
{
    GaplessAudioPlayer gapless(AudioManager::Ambient, 100);

    gapless.play();
    gapless.setMuted(false);
    gapless.pause();

    QVERIFY(!gapless.isWorking());
    QVERIFY(gapless.children().isEmpty());
}

QTEST_MAIN(TestAudioPlayers)
#include "tst_audioplayers.moc"
