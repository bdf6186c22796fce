// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "audio/fakeaudioplayer.h"
#include "servermode.h"

#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// The audio manager of the server, where it is only the round timer. The
// suite runs next to a loadable audio plug-in, which must stay unused.
class TestAudioServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void holdsOneSilentTimer();
    void muteStaysOn();
    void playStartsTheRoundTimer_data();
    void playStartsTheRoundTimer();
    void aSecondPlayRestartsTheTimer();

private:
    AudioManager *manager = nullptr;
};

void TestAudioServer::initTestCase()
{
    serverMode = true;
    manager = AudioManager::instance();
    QCOMPARE(AudioManager::instance(), manager);
}

void TestAudioServer::holdsOneSilentTimer()
{
    QVERIFY(qobject_cast<FakeAudioPlayer *>(manager->audioPlayer()));
    QCOMPARE(manager->audioPlayer()->parent(), manager);
    QVERIFY(!AudioManager::isWorking());
    QVERIFY(!manager->createAudioPlayer());
    QVERIFY(manager->findChildren<QFile *>().isEmpty());
    for (int id = AudioManager::RoundStart; id <= AudioManager::Ambient; ++id)
        QVERIFY(!manager->sound(id));
}

void TestAudioServer::muteStaysOn()
{
    QSignalSpy spy(manager, &AudioManager::mutedChanged);

    QVERIFY(manager->isMuted());
    manager->setMuted(false);

    QVERIFY(manager->isMuted());
    QCOMPARE(spy.count(), 0);
}

void TestAudioServer::playStartsTheRoundTimer_data()
{
    QTest::addColumn<int>("sound");
    QTest::addColumn<int>("interval");

    QTest::newRow("round start") << int(AudioManager::RoundStart) << 4560;
    QTest::newRow("die") << int(AudioManager::Die) << 1970;
}

void TestAudioServer::playStartsTheRoundTimer()
{
    QFETCH(int, sound);
    QFETCH(int, interval);

    manager->play(sound);

    auto *timer = manager->audioPlayer()->findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), interval);
    QVERIFY(manager->audioPlayer()->isPlaying());
}

void TestAudioServer::aSecondPlayRestartsTheTimer()
{
    AudioPlayer *player = manager->audioPlayer();
    QSignalSpy finished(player, &AudioPlayer::finished);
    QElapsedTimer clock;
    clock.start();

    manager->play(AudioManager::RoundStart);
    manager->play(AudioManager::Die);

    QCOMPARE(player->findChild<QTimer *>()->interval(), 1970);
    QVERIFY(finished.wait(4500));
    QVERIFY(clock.elapsed() < 4500);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!player->isPlaying());
}

QTEST_MAIN(TestAudioServer)
#include "tst_audioserver.moc"
