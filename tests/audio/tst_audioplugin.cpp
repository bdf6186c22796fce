// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "audio/audioplayer.h"
#include "audio/gaplessaudioplayer.h"
#include "fixtures/messagelog.h"
#include "servermode.h"
#include "testtunoralog.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// A client that finds a working audio plug-in beside itself, among files
// that only look like one and a second plug-in that comes later by name.
// The plug-in's players record every call into one log.
class TestAudioPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void loadsTheFirstPluginAndTestsItsPlayer();
    void soundsAreTheResourceFiles();
    void soundCommandsReachThePlayer_data();
    void soundCommandsReachThePlayer();
    void createdPlayersTakeTheManagerState();
    void setMutedReachesEveryPlayerOnce();
    void operationsReachEveryPlayerInOrder_data();
    void operationsReachEveryPlayerInOrder();
    void destroyedPlayersLeaveTheRegistry();

    void gaplessQueuesItsClipAfterItself_data();
    void gaplessQueuesItsClipAfterItself();
    void gaplessPlayWhilePlayingKeepsGoing();
    void gaplessPlayAfterAPauseStartsOver();
    void gaplessMutesItsPlayer();

private:
    static QString defaultName();
    static void reachPrefinishMark(QObject *player);

    AudioManager *manager = nullptr;
    QStringList constructionLog;
    QStringList constructionMessages;
};

void TestAudioPlugin::initTestCase()
{
    serverMode = false;
    {
        MessageLog log(MessageLog::Everything);
        manager = AudioManager::instance();
        constructionMessages = log.messages();
    }
    constructionLog = takePluginLog();
}

void TestAudioPlugin::init()
{
    takePluginLog();
}

QString TestAudioPlugin::defaultName()
{
    return QStringLiteral("testtunora#1");
}

void TestAudioPlugin::reachPrefinishMark(QObject *player)
{
    QVERIFY(QMetaObject::invokeMethod(player, "prefinishMarkReached_ex", Q_ARG(qint32, 100)));
}

void TestAudioPlugin::loadsTheFirstPluginAndTestsItsPlayer()
{
    QVERIFY(constructionMessages.isEmpty());
    AudioPlayer *player = manager->audioPlayer();
    QCOMPARE(player->objectName(), defaultName());
    QCOMPARE(player->parent(), manager);
    // The self-test player gets no mute state pushed.
    QCOMPARE(constructionLog,
             QStringList({"testtunora#1 setWorking(false)", "testtunora#1 test(:/sound/sound3,1140)"}));
    QVERIFY(AudioManager::isWorking());
    QVERIFY(!manager->isMuted());
}

void TestAudioPlugin::soundsAreTheResourceFiles()
{
    for (int id = AudioManager::RoundStart; id <= AudioManager::Ambient; ++id) {
        auto *file = qobject_cast<QFile *>(manager->sound(id));
        QVERIFY(file);
        QCOMPARE(file->fileName(), QStringLiteral(":/sound/sound%1").arg(id + 1));
        QVERIFY(file->exists());
        QCOMPARE(file->parent(), manager);
        QCOMPARE(manager->sound(id), file);
    }
    QVERIFY(!manager->sound(-1));
    QVERIFY(!manager->sound(AudioManager::SoundCount));
}

void TestAudioPlugin::soundCommandsReachThePlayer_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("sound");
    QTest::addColumn<QString>("call");

    QTest::newRow("play round start") << "play" << int(AudioManager::RoundStart) << "play(:/sound/sound1,4310)";
    QTest::newRow("play ambient") << "play" << int(AudioManager::Ambient) << "play(:/sound/sound6,1990)";
    QTest::newRow("current source eating")
        << "setCurrentSource" << int(AudioManager::Eating) << "setCurrentSource(:/sound/sound2,2090)";
    QTest::newRow("enqueue die") << "enqueue" << int(AudioManager::Die) << "enqueue(:/sound/sound5,1720)";
    QTest::newRow("enqueue eat actor") << "enqueue" << int(AudioManager::EatActor) << "enqueue(:/sound/sound4,570)";
}

void TestAudioPlugin::soundCommandsReachThePlayer()
{
    QFETCH(QString, command);
    QFETCH(int, sound);
    QFETCH(QString, call);

    QObject owner;
    AudioPlayer *given = manager->createAudioPlayer(&owner);
    for (AudioPlayer *player : {static_cast<AudioPlayer *>(nullptr), given}) {
        takePluginLog();
        if (command == QLatin1String("play"))
            manager->play(sound, player);
        else if (command == QLatin1String("setCurrentSource"))
            manager->setCurrentSource(sound, player);
        else
            manager->enqueue(sound, player);
        const QString name = player ? player->objectName() : defaultName();
        QCOMPARE(takePluginLog(), QStringList(name + QLatin1Char(' ') + call));
    }
}

void TestAudioPlugin::createdPlayersTakeTheManagerState()
{
    QObject owner;
    AudioPlayer *owned = manager->createAudioPlayer(&owner);
    AudioPlayer *unowned = manager->createAudioPlayer();
    QScopedPointer<AudioPlayer> unownedGuard(unowned);

    QCOMPARE(owned->parent(), &owner);
    QCOMPARE(unowned->parent(), manager);
    QCOMPARE(takePluginLog(),
             QStringList({owned->objectName() + " setWorking(true)", owned->objectName() + " setMuted(false)",
                          unowned->objectName() + " setWorking(true)", unowned->objectName() + " setMuted(false)"}));
}

void TestAudioPlugin::setMutedReachesEveryPlayerOnce()
{
    QObject owner;
    const QString a = manager->createAudioPlayer(&owner)->objectName();
    const QString b = manager->createAudioPlayer(&owner)->objectName();
    takePluginLog();
    QSignalSpy spy(manager, &AudioManager::mutedChanged);

    manager->setMuted(true);
    QCOMPARE(takePluginLog(),
             QStringList({defaultName() + " setMuted(true)", a + " setMuted(true)", b + " setMuted(true)"}));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().first().toBool(), true);
    QVERIFY(manager->isMuted());

    manager->setMuted(true);
    QVERIFY(takePluginLog().isEmpty());
    QCOMPARE(spy.count(), 1);

    // A player made while muted starts muted.
    const QString c = manager->createAudioPlayer(&owner)->objectName();
    QCOMPARE(takePluginLog(), QStringList({c + " setWorking(true)", c + " setMuted(true)"}));

    manager->setMuted(false);
    QCOMPARE(takePluginLog(),
             QStringList({defaultName() + " setMuted(false)", a + " setMuted(false)", b + " setMuted(false)",
                          c + " setMuted(false)"}));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().first().toBool(), false);
    QVERIFY(!manager->isMuted());
}

void TestAudioPlugin::operationsReachEveryPlayerInOrder_data()
{
    QTest::addColumn<QString>("operation");

    QTest::newRow("pause") << "pause";
    QTest::newRow("stop") << "stop";
    QTest::newRow("clear") << "clear";
    QTest::newRow("clearQueue") << "clearQueue";
}

void TestAudioPlugin::operationsReachEveryPlayerInOrder()
{
    QFETCH(QString, operation);
    QObject owner;
    const QString a = manager->createAudioPlayer(&owner)->objectName();
    const QString b = manager->createAudioPlayer(&owner)->objectName();
    takePluginLog();

    QVERIFY(QMetaObject::invokeMethod(manager, qPrintable(operation)));

    const QString call = QLatin1Char(' ') + operation + QStringLiteral("()");
    QCOMPARE(takePluginLog(), QStringList({defaultName() + call, a + call, b + call}));
}

void TestAudioPlugin::destroyedPlayersLeaveTheRegistry()
{
    auto *owner = new QObject;
    AudioPlayer *unowned = manager->createAudioPlayer();
    const QString kept = manager->createAudioPlayer(owner)->objectName();
    delete unowned;
    takePluginLog();

    manager->pause();
    manager->setMuted(true);
    QCOMPARE(takePluginLog(),
             QStringList({defaultName() + " pause()", kept + " pause()", defaultName() + " setMuted(true)",
                          kept + " setMuted(true)"}));

    delete owner;
    manager->setMuted(false);
    QCOMPARE(takePluginLog(), QStringList(defaultName() + " setMuted(false)"));
}

void TestAudioPlugin::gaplessQueuesItsClipAfterItself_data()
{
    QTest::addColumn<int>("sound");
    QTest::addColumn<QString>("clip");

    // A pass is the clip up to the mark.
    QTest::newRow("ambient") << int(AudioManager::Ambient) << ":/sound/sound6,1890";
    QTest::newRow("eating") << int(AudioManager::Eating) << ":/sound/sound2,1990";
}

void TestAudioPlugin::gaplessQueuesItsClipAfterItself()
{
    QFETCH(int, sound);
    QFETCH(QString, clip);

    GaplessAudioPlayer gapless(sound, 100);
    QVERIFY(gapless.isWorking());
    QCOMPARE(gapless.children().size(), 1);
    QObject *player = gapless.children().at(0);
    const QString name = player->objectName() + QLatin1Char(' ');
    QCOMPARE(takePluginLog(), QStringList({name + "setWorking(true)", name + "setMuted(false)"}));
    const QStringList start
        = {name + "setCurrentSource(" + clip + ")", name + "enqueue(" + clip + ")", name + "play()"};

    gapless.play();
    QCOMPARE(takePluginLog(), start);

    // The loop has no end of its own: a mark changes nothing.
    reachPrefinishMark(player);
    QVERIFY(takePluginLog().isEmpty());

    gapless.pause();
    QCOMPARE(takePluginLog(), QStringList(name + "pause()"));

    // After a pause the loop starts over.
    gapless.play();
    QCOMPARE(takePluginLog(), start);
}

void TestAudioPlugin::gaplessPlayWhilePlayingKeepsGoing()
{
    GaplessAudioPlayer gapless(AudioManager::Eating, 100);
    auto *player = static_cast<AudioPlayer *>(gapless.children().at(0));
    gapless.play();
    // A back end that buffers for a moment says it does not play.
    player->pause();
    takePluginLog();

    gapless.play();

    QVERIFY(takePluginLog().isEmpty());
}

void TestAudioPlugin::gaplessPlayAfterAPauseStartsOver()
{
    GaplessAudioPlayer gapless(AudioManager::Ambient, 100);
    auto *player = static_cast<AudioPlayer *>(gapless.children().at(0));
    gapless.play();
    gapless.pause();
    // A back end that has not taken the pause yet still says it plays.
    player->play();
    takePluginLog();

    gapless.play();
    const QString name = player->objectName();
    QCOMPARE(takePluginLog(),
             QStringList({name + " setCurrentSource(:/sound/sound6,1890)", name + " enqueue(:/sound/sound6,1890)",
                          name + " play()"}));
}

void TestAudioPlugin::gaplessMutesItsPlayer()
{
    GaplessAudioPlayer gapless(AudioManager::Ambient, 100);
    auto *player = static_cast<AudioPlayer *>(gapless.children().at(0));
    QVERIFY(!gapless.isMuted());

    gapless.setMuted(true);
    QVERIFY(player->isMuted());
    QVERIFY(gapless.isMuted());

    player->setMuted(false);
    QVERIFY(!gapless.isMuted());
}

QTEST_MAIN(TestAudioPlugin)
#include "tst_audioplugin.moc"
