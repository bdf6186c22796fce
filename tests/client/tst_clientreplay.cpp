// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "client.h"
#include "fixtures/clientprobe.h"
#include "fixtures/fakeserver.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/newgameprobe.h"
#include "fixtures/recordingbuilder.h"
#include "fixtures/testsettings.h"
#include "fixtures/windowprobe.h"
#include "mainwidget/mainwidget.h"
#include "model/actor.h"
#include "replay/replayplayer.h"
#include "startpanel.h"

#include <QFileDialog>
#include <QMimeData>
#include <QParallelAnimationGroup>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <enet/enet.h>

using namespace WindowProbe;

namespace {
const QString OpenText = QStringLiteral("Open Recording…");
const QString AppName = QStringLiteral("Chompo Client");

QString replayTitle(const QString &file, const QString &state)
{
    return QStringLiteral("%1 - Replay of %2: %3").arg(AppName, file, state);
}

// The actions that work a replay, enabled only while one plays.
const QStringList ReplayActions{QStringLiteral("&Pause"),    QStringLiteral("Speed ×&0.5"),
                                QStringLiteral("Speed ×&1"), QStringLiteral("Speed ×&2"),
                                QStringLiteral("Speed ×&4"), QStringLiteral("P&revious Round")};
}

// Recorded games in the real window, without sound.
class TestClientReplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openRecordingFromTheFileMenu();
    void unplayableFileLeavesTheWindowAsItWas_data();
    void unplayableFileLeavesTheWindowAsItWas();
    void keysWorkTheReplay();
    void gameEndAndCutAreShown_data();
    void gameEndAndCutAreShown();
    void figuresComeBackAfterTheEnd();
    void otherGamesStopTheReplay_data();
    void otherGamesStopTheReplay();
    void closingTheWindowStopsTheReplay();
    void recordingReplacesALiveGame();
    void droppedRecordingIsPlayed_data();
    void droppedRecordingIsPlayed();

private:
    Client *createClient(const QString &recording = QString());
    QString saved(const RecordingBuilder &builder, const QString &name = QStringLiteral("game.chompo"));
    MainWidget *game() const;
    bool replayActionsEnabled() const;

    QTemporaryDir *folder = nullptr;
    MessageBoxCatcher *catcher = nullptr;
    Client *client = nullptr;
};

void TestClientReplay::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(AppName);
    AudioManager::instance();
}

void TestClientReplay::init()
{
    folder = new QTemporaryDir;
    QVERIFY(folder->isValid());
    TestSettings::use(folder->filePath(QStringLiteral("settings")));
    catcher = new MessageBoxCatcher(this);
}

void TestClientReplay::cleanup()
{
    delete client;
    client = nullptr;
    delete catcher;
    catcher = nullptr;
    delete folder;
    folder = nullptr;
}

Client *TestClientReplay::createClient(const QString &recording)
{
    client = new Client(QString(), recording);
    client->show();
    return client;
}

QString TestClientReplay::saved(const RecordingBuilder &builder, const QString &name)
{
    const QString path = folder->filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!builder.save(path))
        qWarning("Cannot write %s", qPrintable(path));
    return path;
}

MainWidget *TestClientReplay::game() const
{
    return client->findChild<MainWidget *>();
}

bool TestClientReplay::replayActionsEnabled() const
{
    bool enabled = true;
    for (const QString &text : ReplayActions)
        enabled = enabled && action(client, text)->isEnabled();
    return enabled;
}

void TestClientReplay::openRecordingFromTheFileMenu()
{
    const QString recording = saved(RecordingBuilder().twoRounds(), QStringLiteral("games/first.chompo"));
    createClient();
    QVERIFY(!replayActionsEnabled());
    QVERIFY(!action(client, QStringLiteral("Di&sconnect"))->isEnabled());

    action(client, OpenText)->trigger();
    auto *dialog = client->findChild<QFileDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    dialog->selectFile(recording);
    static_cast<QDialog *>(dialog)->accept();

    QCOMPARE(client->findChild<QStackedWidget *>()->currentWidget(), game());
    QCOMPARE(client->windowTitle(), replayTitle(QStringLiteral("first.chompo"), QStringLiteral("round 1 of 2, ×1")));
    QCOMPARE(
        ClientProbe::playerRow(game()),
        (QStringList{QStringLiteral("Watching"), QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")}));
    QCOMPARE(ClientProbe::score(game(), 0, 1), QStringLiteral("100"));
    QVERIFY(replayActionsEnabled());
    QVERIFY(action(client, QStringLiteral("&Next Round"))->isEnabled());
    // The replay can be left like a game.
    QVERIFY(action(client, QStringLiteral("Di&sconnect"))->isEnabled());
    QVERIFY(catcher->boxes.isEmpty());

    // The next dialog opens in the folder of the last recording.
    QCOMPARE(settings(client)->value(QStringLiteral("recordingFolder")).toString(),
             QFileInfo(recording).absolutePath());
    action(client, OpenText)->trigger();
    dialog = client->findChild<QFileDialog *>();
    QCOMPARE(QDir(dialog->directory()).absolutePath(), QFileInfo(recording).absolutePath());
    dialog->reject();
}

void TestClientReplay::unplayableFileLeavesTheWindowAsItWas_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("duringReplay");
    const QByteArray later = RecordingBuilder(3, 7).twoRounds().data();
    const QByteArray damaged = RecordingBuilder().opening(1).raw(QByteArray("\x02\xff\xff", 3)).data();
    for (bool duringReplay : {false, true}) {
        const char *when = duringReplay ? "during a replay" : "at the start";
        QTest::addRow("foreign, %s", when)
            << QByteArray("#!/bin/sh\n") << QStringLiteral("is not a Chompo recording") << duringReplay;
        QTest::addRow("unknown format, %s", when)
            << later << QStringLiteral("recording format 7 is not known to this program") << duringReplay;
        QTest::addRow("damaged, %s", when)
            << damaged << QStringLiteral("a record after tick 0 is damaged") << duringReplay;
    }
}

void TestClientReplay::unplayableFileLeavesTheWindowAsItWas()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(bool, duringReplay);
    const QString bad = folder->filePath(QStringLiteral("bad.chompo"));
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    createClient(duringReplay ? saved(RecordingBuilder().twoRounds()) : QString());
    QWidget *page = client->findChild<QStackedWidget *>()->currentWidget();
    const QString title = client->windowTitle();
    const QStringList row = ClientProbe::playerRow(game());
    const QString score = ClientProbe::score(game(), 0, 1);

    client->openRecording(bad);
    QTRY_COMPARE(catcher->boxes.size(), 1);
    const QString box = catcher->boxes.first();
    QVERIFY2(box.startsWith(QStringLiteral("Open Recording|Cannot play the recording.\n%1").arg(bad)), qPrintable(box));
    QVERIFY2(box.contains(reason), qPrintable(box));
    QVERIFY(box.endsWith(QStringLiteral("|critical")));

    QCOMPARE(client->findChild<QStackedWidget *>()->currentWidget(), page);
    QCOMPARE(client->windowTitle(), title);
    QCOMPARE(ClientProbe::playerRow(game()), row);
    QCOMPARE(ClientProbe::score(game(), 0, 1), score);
    QCOMPARE(replayActionsEnabled(), duringReplay);
}

void TestClientReplay::keysWorkTheReplay()
{
    createClient(saved(RecordingBuilder().twoRounds()));
    QApplication::setActiveWindow(client);
    QVERIFY(QTest::qWaitForWindowActive(client));
    const QString file = QStringLiteral("game.chompo");
    struct Press {
        Qt::Key key;
        QString state;
    };
    const Press presses[] = {
        {Qt::Key_Space, QStringLiteral("round 1 of 2, ×1, paused")},
        {Qt::Key_3, QStringLiteral("round 1 of 2, ×2, paused")},
        {Qt::Key_PageDown, QStringLiteral("round 2 of 2, ×2, paused")},
        {Qt::Key_Space, QStringLiteral("round 2 of 2, ×2")},
        {Qt::Key_1, QStringLiteral("round 2 of 2, ×0.5")},
        {Qt::Key_PageUp, QStringLiteral("round 1 of 2, ×0.5")},
        {Qt::Key_4, QStringLiteral("round 1 of 2, ×4")},
        {Qt::Key_2, QStringLiteral("round 1 of 2, ×1")},
    };
    for (const Press &press : presses) {
        QTest::keyClick(client, press.key);
        QCOMPARE(client->windowTitle(), replayTitle(file, press.state));
    }
    // The checks follow the keys.
    QVERIFY(action(client, QStringLiteral("Speed ×&1"))->isChecked());
    QVERIFY(!action(client, QStringLiteral("Speed ×&4"))->isChecked());
    QVERIFY(!action(client, QStringLiteral("&Pause"))->isChecked());
    // The round jumped to opens again with its eating order.
    QVERIFY(!ClientProbe::overlayText(game()).isEmpty());
    QCOMPARE(ClientProbe::score(game(), 0, 1), QStringLiteral("100"));
}

void TestClientReplay::gameEndAndCutAreShown_data()
{
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("state");
    QTest::newRow("whole") << false << QStringLiteral("Ann won!") << QStringLiteral("round 2 of 2, ×4, over");
    QTest::newRow("cut off") << true << QStringLiteral("The recording is cut off here.")
                             << QStringLiteral("round 2 of 2, ×4, over");
}

void TestClientReplay::gameEndAndCutAreShown()
{
    QFETCH(bool, cut);
    QFETCH(QString, message);
    QFETCH(QString, state);
    RecordingBuilder builder;
    builder.twoRounds();
    if (cut)
        builder.raw(QByteArray("\x30\x08", 2));
    createClient(saved(builder));
    action(client, QStringLiteral("Speed ×&4"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(ClientProbe::overlayText(game()).trimmed(), message, 20000);
    QCOMPARE(client->windowTitle(), replayTitle(QStringLiteral("game.chompo"), state));
    QCOMPARE(ClientProbe::score(game(), 0, 1), QStringLiteral("204"));
    QVERIFY(!action(client, QStringLiteral("&Next Round"))->isEnabled());

    // Back to the first round after the end.
    action(client, QStringLiteral("P&revious Round"))->trigger();
    QCOMPARE(client->windowTitle(), replayTitle(QStringLiteral("game.chompo"), QStringLiteral("round 1 of 2, ×4")));
    QCOMPARE(ClientProbe::score(game(), 0, 1), QStringLiteral("100"));
    QVERIFY(ClientProbe::overlayText(game()).trimmed() != message);
}

void TestClientReplay::figuresComeBackAfterTheEnd()
{
    const QString golden
        = QDir(QString::fromLocal8Bit(qgetenv("CHOMPO_SOURCE_DIR")))
              .filePath(QStringLiteral("tests/server/recordings/three-seats-two-bots-two-rounds.chompo"));
    auto figures = [this] {
        QList<Color> colors;
        for (QGraphicsItem *item : ClientProbe::scene(game())->items()) {
            if (auto *actor = qgraphicsitem_cast<Actor *>(item); actor && actor->isVisible())
                colors.append(actor->color());
        }
        std::sort(colors.begin(), colors.end());
        return colors;
    };
    const QList<Color> seats{Color::Red, Color::Blue, Color::Green};
    createClient(golden);
    QCOMPARE(figures(), seats);
    action(client, QStringLiteral("&Next Round"))->trigger();
    QCOMPARE(figures(), seats);
    action(client, QStringLiteral("Speed ×&4"))->trigger();
    // The figures slide as fast as the steps come.
    for (QGraphicsItem *item : ClientProbe::scene(game())->items()) {
        if (auto *actor = qgraphicsitem_cast<Actor *>(item))
            QCOMPARE(actor->findChild<QParallelAnimationGroup *>()->duration(), qRound(Actor::MoveDuration / 4.0));
    }
    QTRY_VERIFY_WITH_TIMEOUT(client->windowTitle().endsWith(QStringLiteral(", over")), 30000);
    QVERIFY(figures().isEmpty());

    action(client, QStringLiteral("P&revious Round"))->trigger();
    QCOMPARE(figures(), seats);
    // With the eating order, as a watcher saw the round begin.
    QVERIFY(ClientProbe::overlayText(game()).contains(QStringLiteral("Watching")));
}

void TestClientReplay::otherGamesStopTheReplay_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("disconnect") << QStringLiteral("disconnect");
    QTest::newRow("connect") << QStringLiteral("connect");
    QTest::newRow("new game") << QStringLiteral("new game");
    QTest::newRow("another recording") << QStringLiteral("recording");
}

void TestClientReplay::otherGamesStopTheReplay()
{
    QFETCH(QString, how);
    FakeServer server;
    server.setInit(FakeServer::init(1, 3));
    QVERIFY(server.open());
    createClient(saved(RecordingBuilder().twoRounds()));
    QVERIFY(replayActionsEnabled());
    QSignalSpy connected(game(), &MainWidget::connected);

    if (how == QLatin1String("disconnect")) {
        action(client, QStringLiteral("Di&sconnect"))->trigger();
        QCOMPARE(client->windowTitle(), AppName);
        QVERIFY(qobject_cast<StartPanel *>(client->findChild<QStackedWidget *>()->currentWidget()));
        QVERIFY(!action(client, QStringLiteral("Di&sconnect"))->isEnabled());
    } else if (how == QLatin1String("connect")) {
        action(client, QStringLiteral("C&onnect"))->trigger();
        submit(connectDialog(client), QStringLiteral("127.0.0.1:%1").arg(server.port()));
        QTRY_COMPARE(connected.count(), 1);
        QVERIFY(connected.first().at(0).toBool());
        QCOMPARE(ClientProbe::playerRow(game()).size(), 3);
        QVERIFY(action(client, QStringLiteral("Di&sconnect"))->isEnabled());
    } else if (how == QLatin1String("new game")) {
        // No server program lies beside this suite: the game fails to
        // start, after the replay has stopped.
        NewGameProbe::startGame(client, 3, 2, 1, QStringLiteral("Ann"));
        QTRY_COMPARE(catcher->boxes.size(), 1);
        QCOMPARE(client->windowTitle(), AppName);
    } else {
        createClient(saved(RecordingBuilder(4).opening(300).tick(1, 301), QStringLiteral("other.chompo")));
        delete client;
        client = nullptr;
        createClient(saved(RecordingBuilder().twoRounds()));
        client->openRecording(folder->filePath(QStringLiteral("other.chompo")));
        QCOMPARE(client->windowTitle(),
                 replayTitle(QStringLiteral("other.chompo"), QStringLiteral("round 1 of 1, ×1")));
        QCOMPARE(ClientProbe::playerRow(game()).size(), 5);
        QTRY_COMPARE(ClientProbe::score(game(), 0, 1), QStringLiteral("300"));
        QCOMPARE(client->findChildren<ReplayPlayer *>().size(), 1);
        return;
    }
    QVERIFY(!replayActionsEnabled());
    QVERIFY(!client->findChild<ReplayPlayer *>());
}

void TestClientReplay::closingTheWindowStopsTheReplay()
{
    createClient(saved(RecordingBuilder().twoRounds()));
    action(client, QStringLiteral("Speed ×&4"))->trigger();
    QTest::qWait(SharedFacts::TickMsec);
    QVERIFY(client->close());
    delete client;
    client = nullptr;
    // A clock left behind would feed a deleted game widget here.
    QTest::qWait(3 * SharedFacts::TickMsec);
}

void TestClientReplay::recordingReplacesALiveGame()
{
    FakeServer server;
    server.setInit(FakeServer::init(1, 3));
    QVERIFY(server.open());
    createClient();
    submit(openConnectDialog(client), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    QTRY_VERIFY(server.hasClient());

    client->openRecording(saved(RecordingBuilder(4).opening(300).tick(1, 301)));
    QTRY_VERIFY(!server.hasClient());
    QCOMPARE(client->windowTitle(), replayTitle(QStringLiteral("game.chompo"), QStringLiteral("round 1 of 1, ×1")));
    QCOMPARE(ClientProbe::playerRow(game()).size(), 5);
    // The menu offers the ways into a game again, and out of the replay.
    QVERIFY(action(client, QStringLiteral("C&onnect"))->isEnabled());
    QVERIFY(action(client, QStringLiteral("&New Game…"))->isEnabled());
    QVERIFY(action(client, QStringLiteral("Di&sconnect"))->isEnabled());
    QVERIFY(catcher->boxes.isEmpty());
}

void TestClientReplay::droppedRecordingIsPlayed_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<bool>("played");
    QTest::newRow("one file") << QStringList{QStringLiteral("file:{game}")} << true;
    QTest::newRow("two files") << QStringList{QStringLiteral("file:{game}"), QStringLiteral("file:{game}")} << false;
    QTest::newRow("not a file") << QStringList{QStringLiteral("https://example.org/game.chompo")} << false;
    QTest::newRow("nothing") << QStringList() << false;
}

void TestClientReplay::droppedRecordingIsPlayed()
{
    QFETCH(QStringList, urls);
    QFETCH(bool, played);
    const QString recording = saved(RecordingBuilder().twoRounds());
    QList<QUrl> dragged;
    for (QString url : urls)
        dragged << QUrl(url.replace(QStringLiteral("{game}"), recording));
    QMimeData data;
    data.setUrls(dragged);
    createClient();

    const QPoint middle = client->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &enter);
    QCOMPARE(enter.isAccepted(), played);
    QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &drop);
    if (played)
        QTRY_COMPARE(client->windowTitle(),
                     replayTitle(QStringLiteral("game.chompo"), QStringLiteral("round 1 of 2, ×1")));
    QTest::qWait(50);
    QCOMPARE(client->windowTitle().startsWith(AppName + QStringLiteral(" - Replay")), played);
    QVERIFY(catcher->boxes.isEmpty());
}

QTEST_MAIN(TestClientReplay)
#include "tst_clientreplay.moc"
