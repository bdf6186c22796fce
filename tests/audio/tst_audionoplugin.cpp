// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "audio/fakeaudioplayer.h"
#include "audio/gaplessaudioplayer.h"
#include "audio/noopaudioplayer.h"
#include "servermode.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

// A client whose folder holds files that look like the audio plug-in but
// are none: a plain library, a plug-in of another interface, a text file.
class TestAudioNoPlugin : public QObject
{
    Q_OBJECT

private slots:
    void fallsBackToSilenceWithAWarning();
    void loadsTheSoundsAnyway();
    void muteStaysOn();
    void playFinishesInsideTheCall_data();
    void playFinishesInsideTheCall();
    void operationsDoNotReachThePlayer();
    void gaplessHasNoPlayers();

private:
    AudioManager *manager() const { return AudioManager::instance(); }
};

void TestAudioNoPlugin::fallsBackToSilenceWithAWarning()
{
    serverMode = false;
    QTest::ignoreMessage(QtWarningMsg, "Unable to load audio plugin. Audio disabled..");

    AudioPlayer *player = manager()->audioPlayer();

    QVERIFY(qobject_cast<NoopAudioPlayer *>(player));
    QVERIFY(!qobject_cast<FakeAudioPlayer *>(player));
    QCOMPARE(player->parent(), manager());
    QVERIFY(!AudioManager::isWorking());
    QVERIFY(!manager()->createAudioPlayer());
}

void TestAudioNoPlugin::loadsTheSoundsAnyway()
{
    QStringList names;
    for (const QFile *file : manager()->findChildren<QFile *>())
        names << file->fileName();
    names.sort();
    QCOMPARE(names,
             QStringList({":/sound/sound1", ":/sound/sound2", ":/sound/sound3", ":/sound/sound4", ":/sound/sound5",
                          ":/sound/sound6"}));
    // Without working audio no device is handed out.
    for (int id = AudioManager::RoundStart; id <= AudioManager::Ambient; ++id)
        QVERIFY(!manager()->sound(id));
}

void TestAudioNoPlugin::muteStaysOn()
{
    QSignalSpy spy(manager(), &AudioManager::mutedChanged);

    QVERIFY(manager()->isMuted());
    manager()->setMuted(false);

    QVERIFY(manager()->isMuted());
    QVERIFY(!manager()->audioPlayer()->isMuted());
    QCOMPARE(spy.count(), 0);
}

void TestAudioNoPlugin::playFinishesInsideTheCall_data()
{
    QTest::addColumn<int>("sound");
    QTest::addColumn<bool>("ownPlayer");

    QTest::newRow("round start, default player") << int(AudioManager::RoundStart) << false;
    QTest::newRow("die, default player") << int(AudioManager::Die) << false;
    QTest::newRow("eat bonus, given player") << int(AudioManager::EatBonus) << true;
}

void TestAudioNoPlugin::playFinishesInsideTheCall()
{
    QFETCH(int, sound);
    QFETCH(bool, ownPlayer);

    NoopAudioPlayer own;
    AudioPlayer *expected = ownPlayer ? &own : manager()->audioPlayer();
    AudioPlayer *other = ownPlayer ? manager()->audioPlayer() : &own;
    QSignalSpy otherFinished(other, &AudioPlayer::finished);
    bool finishedInside = false;
    const QMetaObject::Connection connection
        = connect(expected, &AudioPlayer::finished, this, [&] { finishedInside = true; });
    const auto disconnectAtEnd = qScopeGuard([&] { disconnect(connection); });

    manager()->play(sound, ownPlayer ? &own : nullptr);

    QVERIFY(finishedInside);
    QCOMPARE(otherFinished.count(), 0);
}

void TestAudioNoPlugin::operationsDoNotReachThePlayer()
{
    manager()->pause();
    QVERIFY(!manager()->audioPlayer()->isPaused());
}

void TestAudioNoPlugin::gaplessHasNoPlayers()
{
    GaplessAudioPlayer gapless(AudioManager::Ambient, 100);

    gapless.play();
    gapless.pause();

    QVERIFY(!gapless.isWorking());
    QVERIFY(gapless.children().isEmpty());
}

QTEST_MAIN(TestAudioNoPlugin)
#include "tst_audionoplugin.moc"
