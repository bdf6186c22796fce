// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "audio/audioplayer.h"
#include "audio/gaplessaudioplayer.h"
#include "fixtures/messagelog.h"
#include "servermode.h"

#include <QSignalSpy>
#include <QtTest>

#include <phonon/AudioOutput>
#include <phonon/BackendCapabilities>
#include <phonon/MediaObject>

// A client beside the real plug-in on a system where Phonon finds no back
// end (without-backends.sh hides them): the plug-in loads, its self-test
// fails and the game stays silent.
class TestTunoraNoBackend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void selfTestFailsWithAWarning();
    void gameStaysSilent();

private:
    AudioManager *manager = nullptr;
    QStringList constructionWarnings;
};

void TestTunoraNoBackend::initTestCase()
{
    serverMode = false;
    MessageLog log;
    manager = AudioManager::instance();
    constructionWarnings = log.warnings();
    QVERIFY2(Phonon::BackendCapabilities::availableMimeTypes().isEmpty(), "Phonon found a back end");
}

void TestTunoraNoBackend::selfTestFailsWithAWarning()
{
    QCOMPARE(constructionWarnings.count(QStringLiteral("There's no sound for you :(")), 1);
    AudioPlayer *player = manager->audioPlayer();
    QCOMPARE(player->metaObject()->className(), "Tunora");
    QVERIFY(!AudioManager::isWorking());
    QVERIFY(!player->isWorking());
    QVERIFY(!manager->isMuted());
    QCOMPARE(player->findChild<Phonon::AudioOutput *>()->volume(), 0.0);
}

void TestTunoraNoBackend::gameStaysSilent()
{
    AudioPlayer *player = manager->audioPlayer();
    auto *media = player->findChild<Phonon::MediaObject *>();
    QSignalSpy mutedChanged(manager, &AudioManager::mutedChanged);

    manager->play(AudioManager::RoundStart);
    manager->enqueue(AudioManager::Die);
    manager->setMuted(true);
    GaplessAudioPlayer eating(AudioManager::Eating, 100);
    eating.play();

    QCOMPARE(media->currentSource().type(), Phonon::MediaSource::Empty);
    QVERIFY(media->queue().isEmpty());
    QVERIFY(!player->isPlaying());
    QVERIFY(!manager->isMuted());
    QCOMPARE(mutedChanged.count(), 0);
    QVERIFY(!eating.isWorking());
    QVERIFY(eating.children().isEmpty());
}

QTEST_MAIN(TestTunoraNoBackend)
#include "tst_tunoranobackend.moc"
