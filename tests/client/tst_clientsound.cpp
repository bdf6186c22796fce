// SPDX-License-Identifier: GPL-3.0-or-later
#include "../audio/testtunoralog.h"
#include "audio/audiomanager.h"
#include "audio/audioplayer.h"
#include "audio/gaplessaudioplayer.h"
#include "client.h"
#include "fixtures/fakeserver.h"
#include "fixtures/recordingbuilder.h"
#include "fixtures/testsettings.h"
#include "fixtures/windowprobe.h"
#include "mainwidget/mainwidget.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <enet/enet.h>

using namespace WindowProbe;

// The sound toggles of the main window with working audio: the suite runs
// beside a plug-in that passes its self-test without a sound device.
class TestClientSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void soundIsOnAtFirstStart();
    void togglingFollowsAndStoresTheMuteState();
    void mutedAtStartKeepsAmbientOffUntilChosen();
    void ambientOffSurvivesUnmuting();
    void disconnectSilencesEveryPlayerFirst();
    void replayPlaysTheGamesSounds();

private:
    void createClient();
    void seed(const QString &key, const QVariant &value);
    bool ambientLoopMuted() const;

    QTemporaryDir *settingsDir = nullptr;
    Client *client = nullptr;
    QAction *sound = nullptr;
    QAction *ambient = nullptr;
};

void TestClientSound::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(QStringLiteral("Chompo Client"));
    AudioManager::instance();
    QVERIFY(AudioManager::isWorking());
}

void TestClientSound::init()
{
    settingsDir = new QTemporaryDir;
    QVERIFY(settingsDir->isValid());
    TestSettings::use(settingsDir->path());
}

void TestClientSound::cleanup()
{
    delete client;
    client = nullptr;
    delete settingsDir;
    settingsDir = nullptr;
}

void TestClientSound::createClient()
{
    client = new Client;
    client->show();
    sound = action(client, "&Sound");
    ambient = action(client, "&Ambient Sound");
}

void TestClientSound::seed(const QString &key, const QVariant &value)
{
    QSettings stored;
    stored.setValue(key, value);
}

bool TestClientSound::ambientLoopMuted() const
{
    return client->findChild<GaplessAudioPlayer *>()->isMuted();
}

void TestClientSound::soundIsOnAtFirstStart()
{
    createClient();
    QVERIFY(!AudioManager::instance()->isMuted());
    QVERIFY(sound->isEnabled() && sound->isChecked());
    QVERIFY(ambient->isEnabled() && ambient->isChecked());
    QVERIFY(!ambientLoopMuted());
    QCOMPARE(soundInk(client, true), menuText(client, true));
    // Only what the suite seeded.
    QCOMPARE(settings(client)->allKeys(), QStringList{TestSettings::DiscoveryAddressesKey});
}

void TestClientSound::togglingFollowsAndStoresTheMuteState()
{
    createClient();
    QSignalSpy mutedChanged(AudioManager::instance(), &AudioManager::mutedChanged);

    sound->trigger();
    QCOMPARE(mutedChanged.count(), 1);
    QVERIFY(AudioManager::instance()->isMuted());
    QVERIFY(!sound->isChecked());
    QVERIFY(!ambient->isEnabled());
    QVERIFY(ambientLoopMuted());
    QCOMPARE(soundInk(client, false), menuText(client, false));
    QCOMPARE(settings(client)->value("muted").toBool(), true);

    // Any mouse button over the corner picture toggles back.
    QTest::mouseClick(soundLabel(client), Qt::RightButton);
    QCOMPARE(mutedChanged.count(), 2);
    QVERIFY(!AudioManager::instance()->isMuted());
    QVERIFY(sound->isChecked());
    QVERIFY(ambient->isEnabled() && ambient->isChecked());
    QVERIFY(!ambientLoopMuted());
    QCOMPARE(soundInk(client, true), menuText(client, true));
    QCOMPARE(settings(client)->value("muted").toBool(), false);
    QVERIFY(!settings(client)->contains("ambientMuted"));
}

void TestClientSound::mutedAtStartKeepsAmbientOffUntilChosen()
{
    seed("muted", true);
    seed("ambientMuted", false);
    createClient();
    QVERIFY(AudioManager::instance()->isMuted());
    QVERIFY(!sound->isChecked());
    QVERIFY(!ambient->isEnabled() && !ambient->isChecked());
    QCOMPARE(soundInk(client, false), menuText(client, false));

    sound->trigger();
    QVERIFY(!AudioManager::instance()->isMuted());
    QVERIFY(ambient->isEnabled() && !ambient->isChecked());
    QVERIFY(ambientLoopMuted());
    QCOMPARE(settings(client)->value("ambientMuted").toBool(), false);

    ambient->trigger();
    QVERIFY(ambient->isChecked());
    QVERIFY(!ambientLoopMuted());
    QCOMPARE(settings(client)->value("ambientMuted").toBool(), false);
}

void TestClientSound::ambientOffSurvivesUnmuting()
{
    seed("ambientMuted", true);
    createClient();
    QVERIFY(ambient->isEnabled() && !ambient->isChecked());
    QVERIFY(ambientLoopMuted());

    ambient->trigger();
    QVERIFY(!ambientLoopMuted());
    QCOMPARE(settings(client)->value("ambientMuted").toBool(), false);
    ambient->trigger();
    QVERIFY(ambientLoopMuted());
    QCOMPARE(settings(client)->value("ambientMuted").toBool(), true);

    sound->trigger();
    sound->trigger();
    QVERIFY(!AudioManager::instance()->isMuted());
    QVERIFY(ambient->isEnabled() && !ambient->isChecked());
    QVERIFY(ambientLoopMuted());
}

void TestClientSound::disconnectSilencesEveryPlayerFirst()
{
    FakeServer server;
    QVERIFY(server.open());
    server.setInit(FakeServer::init(1, 3));
    MainWidget widget;
    QSignalSpy connected(&widget, &MainWidget::connected);
    widget.doConnect(QStringLiteral("127.0.0.1"), server.port());
    QTRY_COMPARE(connected.count(), 1);
    QVERIFY(server.hasClient());
    takePluginLog();

    widget.doDisconnect();
    const QStringList log = takePluginLog();
    // Every player, the default one too (a cue may be sounding), is paused
    // and stopped: silent at once, not once the server has said goodbye.
    QStringList players = {AudioManager::instance()->audioPlayer()->objectName()};
    for (const QObject *loopPlayer : widget.findChild<GaplessAudioPlayer *>()->children())
        players.append(loopPlayer->objectName());
    for (const QString &player : players) {
        const int paused = log.indexOf(player + QStringLiteral(" pause()"));
        QVERIFY2(paused >= 0, qPrintable(log.join(QLatin1String(", "))));
        QVERIFY2(log.indexOf(player + QStringLiteral(" stop()"), paused) > paused,
                 qPrintable(log.join(QLatin1String(", "))));
    }
}

void TestClientSound::replayPlaysTheGamesSounds()
{
    const QString recording = settingsDir->filePath(QStringLiteral("game.chompo"));
    QVERIFY(RecordingBuilder().twoRounds().save(recording));
    createClient();
    const QString cue = AudioManager::instance()->audioPlayer()->objectName();
    const QString roundStart = QStringLiteral(" play(:/sound/sound1,4310)");
    // A loop starts with its clip as the source, queued after itself.
    const QString ambientLoop = QStringLiteral(" setCurrentSource(:/sound/sound6,1890)");
    auto played = [](const QStringList &log, const QString &call) {
        return std::count_if(log.begin(), log.end(), [&call](const QString &entry) { return entry.endsWith(call); });
    };
    takePluginLog();

    // The opening with its jingle; a pause holds it, and it goes on after.
    client->openRecording(recording);
    QStringList log = takePluginLog();
    QVERIFY2(log.contains(cue + roundStart), qPrintable(log.join(QLatin1String(", "))));
    QCOMPARE(played(log, ambientLoop), 0);
    action(client, "&Pause")->trigger();
    QVERIFY(takePluginLog().contains(cue + QStringLiteral(" pause()")));
    action(client, "&Pause")->trigger();
    log = takePluginLog();
    QCOMPARE(log, QStringList{cue + QStringLiteral(" play()")});

    // The loop once the recorded pause ends.
    QTRY_VERIFY((log += takePluginLog(), played(log, ambientLoop) == 1));

    // Pausing silences every player; resuming brings the loop back, and
    // not the jingle that has ended.
    AudioManager::instance()->audioPlayer()->stop();
    action(client, "&Pause")->trigger();
    log = takePluginLog();
    const QList<GaplessAudioPlayer *> loops = client->findChildren<GaplessAudioPlayer *>();
    QVERIFY(!loops.isEmpty());
    for (const QString &player : {cue, loops.first()->children().first()->objectName()})
        QVERIFY2(log.contains(player + QStringLiteral(" pause()")), qPrintable(log.join(QLatin1String(", "))));
    action(client, "&Pause")->trigger();
    log = takePluginLog();
    QCOMPARE(played(log, ambientLoop), 1);
    QVERIFY2(!log.contains(cue + QStringLiteral(" play()")), qPrintable(log.join(QLatin1String(", "))));

    // A jump opens the round with its jingle, the loop waits for its pause.
    action(client, "&Next Round")->trigger();
    log = takePluginLog();
    QVERIFY2(log.contains(cue + roundStart), qPrintable(log.join(QLatin1String(", "))));
    QCOMPARE(played(log, ambientLoop), 0);

    // While paused, the jingle of a jump waits for the resume.
    action(client, "&Pause")->trigger();
    takePluginLog();
    action(client, "P&revious Round")->trigger();
    log = takePluginLog();
    const int jingle = log.indexOf(cue + roundStart);
    QVERIFY2(jingle >= 0 && log.indexOf(cue + QStringLiteral(" pause()"), jingle) > jingle,
             qPrintable(log.join(QLatin1String(", "))));
    action(client, "&Pause")->trigger();
    QVERIFY(takePluginLog().contains(cue + QStringLiteral(" play()")));
}

QTEST_MAIN(TestClientSound)
#include "tst_clientsound.moc"
