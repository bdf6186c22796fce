// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "audio/audioplayer.h"
#include "audio/gaplessaudioplayer.h"
#include "servermode.h"
#include "testtunoralog.h"

#include <QSignalSpy>
#include <QtTest>

// A client whose audio plug-in loads but fails its self-test
// (TESTTUNORA_SELFTEST=fail): the plug-in player stays the default player,
// yet audio counts as not working.
class TestAudioPluginFailed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void keepsThePluginPlayerAsDefault();
    void soundCommandsReachThePlayerWithoutDevice_data();
    void soundCommandsReachThePlayerWithoutDevice();
    void setMutedHasNoEffect();
    void operationsDoNotReachThePlayer_data();
    void operationsDoNotReachThePlayer();
    void createdPlayersDoNotWork();
    void gaplessHasNoPlayers();

private:
    AudioManager *manager = nullptr;
    QStringList constructionLog;
};

void TestAudioPluginFailed::initTestCase()
{
    serverMode = false;
    manager = AudioManager::instance();
    constructionLog = takePluginLog();
}

void TestAudioPluginFailed::init()
{
    takePluginLog();
}

void TestAudioPluginFailed::keepsThePluginPlayerAsDefault()
{
    QCOMPARE(constructionLog,
             QStringList({"testtunora#1 setWorking(false)", "testtunora#1 test(:/sound/sound3,1140)"}));
    QCOMPARE(manager->audioPlayer()->objectName(), QStringLiteral("testtunora#1"));
    QVERIFY(!AudioManager::isWorking());
    // A loaded plug-in unmutes the manager whatever its self-test gave.
    QVERIFY(!manager->isMuted());
    for (int id = AudioManager::RoundStart; id <= AudioManager::Ambient; ++id)
        QVERIFY(!manager->sound(id));
}

void TestAudioPluginFailed::soundCommandsReachThePlayerWithoutDevice_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("sound");
    QTest::addColumn<QString>("call");

    QTest::newRow("play") << "play" << int(AudioManager::EatBonus) << "testtunora#1 play(null,570)";
    QTest::newRow("setCurrentSource") << "setCurrentSource" << int(AudioManager::RoundStart)
                                      << "testtunora#1 setCurrentSource(null,4310)";
    QTest::newRow("enqueue") << "enqueue" << int(AudioManager::Ambient) << "testtunora#1 enqueue(null,1990)";
}

void TestAudioPluginFailed::soundCommandsReachThePlayerWithoutDevice()
{
    QFETCH(QString, command);
    QFETCH(int, sound);
    QFETCH(QString, call);

    if (command == QLatin1String("play"))
        manager->play(sound);
    else if (command == QLatin1String("setCurrentSource"))
        manager->setCurrentSource(sound);
    else
        manager->enqueue(sound);

    QCOMPARE(takePluginLog(), QStringList(call));
}

void TestAudioPluginFailed::setMutedHasNoEffect()
{
    QSignalSpy spy(manager, &AudioManager::mutedChanged);

    manager->setMuted(true);

    QVERIFY(!manager->isMuted());
    QCOMPARE(spy.count(), 0);
    QVERIFY(takePluginLog().isEmpty());
}

void TestAudioPluginFailed::operationsDoNotReachThePlayer_data()
{
    QTest::addColumn<QString>("operation");

    QTest::newRow("pause") << "pause";
    QTest::newRow("stop") << "stop";
    QTest::newRow("clear") << "clear";
    QTest::newRow("clearQueue") << "clearQueue";
}

void TestAudioPluginFailed::operationsDoNotReachThePlayer()
{
    QFETCH(QString, operation);

    QVERIFY(QMetaObject::invokeMethod(manager, qPrintable(operation)));

    QVERIFY(takePluginLog().isEmpty());
}

void TestAudioPluginFailed::createdPlayersDoNotWork()
{
    QObject owner;
    AudioPlayer *player = manager->createAudioPlayer(&owner);

    QVERIFY(player);
    QCOMPARE(takePluginLog(),
             QStringList({player->objectName() + " setWorking(false)", player->objectName() + " setMuted(false)"}));
}

void TestAudioPluginFailed::gaplessHasNoPlayers()
{
    GaplessAudioPlayer gapless(AudioManager::Eating, 100);

    gapless.play();
    gapless.pause();
    gapless.setMuted(true);

    QVERIFY(!gapless.isWorking());
    QVERIFY(gapless.children().isEmpty());
    QVERIFY(takePluginLog().isEmpty());
}

QTEST_MAIN(TestAudioPluginFailed)
#include "tst_audiopluginfailed.moc"
