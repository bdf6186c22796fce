// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "audio/audioplayer.h"
#include "audio/gaplessaudioplayer.h"
#include "fixtures/messagelog.h"
#include "nullsink.h"
#include "servermode.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <phonon/AudioOutput>

// A client beside the real plug-in, on the Phonon back end that
// PHONON_BACKEND names: what the null sink records is what a player
// would have heard.
class TestTunoraSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void selfTestPassesQuietly();
    void roundStartIsHeard();
    void eatingLoopIsHeard();
    void eatingLoopResumesAfterAPause();
    void mutingSilencesTheGame_data();
    void mutingSilencesTheGame();

private:
    static bool onVlc() { return qgetenv("PHONON_BACKEND") == "phonon_vlc"; }
    // Plays the round start on the default player and waits for its end.
    void playRoundStart();

    NullSink sink;
    AudioManager *manager = nullptr;
    qint64 constructionTime = 0;
    QStringList constructionWarnings;
};

void TestTunoraSound::initTestCase()
{
    QVERIFY2(sink.start(), qPrintable(sink.errorString()));
    serverMode = false;
    MessageLog log;
    QElapsedTimer elapsed;
    elapsed.start();
    manager = AudioManager::instance();
    constructionTime = elapsed.elapsed();
    constructionWarnings = log.warnings();
}

void TestTunoraSound::selfTestPassesQuietly()
{
    QCOMPARE(constructionWarnings, QStringList());
    AudioPlayer *player = manager->audioPlayer();
    QCOMPARE(player->metaObject()->className(), "Tunora");
    QVERIFY(AudioManager::isWorking());
    QVERIFY(!manager->isMuted());
    // The test waits out its whole time-out, then gives the volume back.
    QVERIFY(constructionTime >= 1140);
    QCOMPARE(player->findChild<Phonon::AudioOutput *>()->volume(), 1.0);
    QVERIFY(player->isStopped());
}

void TestTunoraSound::playRoundStart()
{
    AudioPlayer *player = manager->audioPlayer();
    manager->play(AudioManager::RoundStart);
    QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), 15000);
}

void TestTunoraSound::roundStartIsHeard()
{
    QVERIFY2(sink.startCapture(), qPrintable(sink.errorString()));
    playRoundStart();
    CaptureStats heard;
    QVERIFY2(sink.stopCapture(&heard), qPrintable(sink.errorString()));

    QVERIFY2(qAbs(heard.audibleSeconds - 4.31) < 0.5, qPrintable(QString::number(heard.audibleSeconds)));
    QVERIFY2(heard.audibleRms > 0.01, qPrintable(QString::number(heard.audibleRms)));
}

void TestTunoraSound::eatingLoopIsHeard()
{
    GaplessAudioPlayer eating(AudioManager::Eating, 100);
    QVERIFY(eating.isWorking());
    QVERIFY2(sink.startCapture(), qPrintable(sink.errorString()));
    // Four and a half passes of the clip, heard without a break.
    eating.play();
    QTest::qWait(8500);
    eating.pause();
    QTest::qWait(500);
    CaptureStats heard;
    QVERIFY2(sink.stopCapture(&heard), qPrintable(sink.errorString()));

    QVERIFY2(qAbs(heard.audibleSeconds - 8.5) < 0.6, qPrintable(QString::number(heard.audibleSeconds)));
    QVERIFY2(heard.audibleRms > 0.01, qPrintable(QString::number(heard.audibleRms)));
}

void TestTunoraSound::eatingLoopResumesAfterAPause()
{
    GaplessAudioPlayer eating(AudioManager::Eating, 100);
    eating.play();
    QTest::qWait(3000);
    eating.pause();
    QTest::qWait(1000);

    QVERIFY2(sink.startCapture(), qPrintable(sink.errorString()));
    eating.play();
    QTest::qWait(3000);
    eating.pause();
    QTest::qWait(500);
    CaptureStats heard;
    QVERIFY2(sink.stopCapture(&heard), qPrintable(sink.errorString()));

    // The VLC back end has about a second of sound buffered when it pauses.
    const double tolerance = onVlc() ? 1.0 : 0.5;
    QVERIFY2(qAbs(heard.audibleSeconds - 3.0) < tolerance, qPrintable(QString::number(heard.audibleSeconds)));
}

void TestTunoraSound::mutingSilencesTheGame_data()
{
    QTest::addColumn<bool>("loopBeforeMuting");

    QTest::newRow("loop made before muting") << true;
    QTest::newRow("loop made while muted") << false;
}

void TestTunoraSound::mutingSilencesTheGame()
{
    QFETCH(bool, loopBeforeMuting);

    QScopedPointer<GaplessAudioPlayer> eating;
    if (loopBeforeMuting)
        eating.reset(new GaplessAudioPlayer(AudioManager::Eating, 100));
    QSignalSpy mutedChanged(manager, &AudioManager::mutedChanged);
    manager->setMuted(true);
    const auto unmute = qScopeGuard([this] { manager->setMuted(false); });
    QCOMPARE(mutedChanged.count(), 1);
    if (!loopBeforeMuting)
        eating.reset(new GaplessAudioPlayer(AudioManager::Eating, 100));
    QVERIFY(eating->isMuted());

    QVERIFY2(sink.startCapture(), qPrintable(sink.errorString()));
    eating->play();
    playRoundStart();
    eating->pause();
    CaptureStats muted;
    QVERIFY2(sink.stopCapture(&muted), qPrintable(sink.errorString()));
    QVERIFY2(muted.peak < 0.001, qPrintable(QString::number(muted.peak)));

    manager->setMuted(false);
    QVERIFY(!eating->isMuted());
    QVERIFY2(sink.startCapture(), qPrintable(sink.errorString()));
    playRoundStart();
    CaptureStats unmuted;
    QVERIFY2(sink.stopCapture(&unmuted), qPrintable(sink.errorString()));
    QVERIFY2(qAbs(unmuted.audibleSeconds - 4.31) < 0.5, qPrintable(QString::number(unmuted.audibleSeconds)));
}

QTEST_MAIN(TestTunoraSound)
#include "tst_tunorasound.moc"
