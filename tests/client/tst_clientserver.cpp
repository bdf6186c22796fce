// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "fixtures/clientprobe.h"
#include "fixtures/freeport.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/serverprocess.h"
#include "mainwidget/mainwidget.h"
#include "model/actor.h"
#include "model/block.h"
#include "model/point.h"

#include <QGraphicsView>
#include <QGroupBox>
#include <QtTest>

#include <enet/enet.h>

#include <csignal>

using namespace ClientProbe;

namespace {
const QString Waiting = QStringLiteral("Waiting for other Players...");

// How many items of the scene have this type.
int itemsOfType(QWidget *widget, int type)
{
    int count = 0;
    for (QGraphicsItem *item : scene(widget)->items())
        count += item->type() == type;
    return count;
}

int visibleScoreBoxes(QWidget *widget)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return widget->findChildren<QGroupBox *>().size();
}
}

// Whole conversations between the game widget and the real server program.
class TestClientServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectSeatsThePlayer();
    void connectWithoutServerFails();
    void connectingAnewReplacesTheGame();
    void userDisconnectRemovesTheGame();
    void killedServerIsALostConnection();
    void stoppedServerIsShownAndRejoined();
    void latecomerWatchesTheRunningRound();

private:
    MessageBoxCatcher *catcher = nullptr;
    MainWidget *widget = nullptr;
};

void TestClientServer::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    AudioManager::instance();
}

void TestClientServer::init()
{
    catcher = new MessageBoxCatcher(this);
    widget = new MainWidget;
    widget->show();
}

void TestClientServer::cleanup()
{
    delete widget;
    widget = nullptr;
    delete catcher;
    catcher = nullptr;
}

void TestClientServer::connectSeatsThePlayer()
{
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "4", "--bots", "2"}));

    QSignalSpy connected(widget, &MainWidget::connected);
    widget->doConnect(QStringLiteral("127.0.0.1"), server.port());
    QTRY_COMPARE(connected.count(), 1);
    QCOMPARE(connected.at(0).at(0).toBool(), true);
    QVERIFY(catcher->boxes.isEmpty());

    QCOMPARE(scene(widget)->ownColor(), Color::Red);
    QCOMPARE(playerRow(widget), (QStringList{"Player 1", "Player 2", "Player 3", "Player 4"}));
    QCOMPARE(score(widget, 3, 1), QStringLiteral("0"));
    QCOMPARE(overlayText(widget).trimmed(), Waiting);

    // A second human seat is still free: the game does not start.
    QTest::qWait(1000);
    QCOMPARE(overlayText(widget).trimmed(), Waiting);
}

void TestClientServer::connectWithoutServerFails()
{
    QSignalSpy connected(widget, &MainWidget::connected);
    QElapsedTimer clock;
    clock.start();
    // Nobody listens on a free port.
    widget->doConnect(QStringLiteral("127.0.0.1"), freeUdpPort());
    // The window goes on while the connect waits.
    const qint64 returned = clock.elapsed();
    QVERIFY2(returned < 500, qPrintable(QString::number(returned)));

    QTRY_COMPARE_WITH_TIMEOUT(catcher->boxes, QStringList{"Error|Failed to connect to server|critical"}, 8000);
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited >= 2900 && waited < 6000, qPrintable(QString::number(waited)));
    QCOMPARE(connected.count(), 0);
    QCOMPARE(visibleScoreBoxes(widget), 0);
}

void TestClientServer::connectingAnewReplacesTheGame()
{
    ServerProcess first;
    QVERIFY(first.start({"--maxplayers", "4", "--bots", "2"}));
    ServerProcess second;
    QVERIFY(second.start({"--maxplayers", "3", "--bots", "1"}));

    widget->doConnect(QStringLiteral("127.0.0.1"), first.port());
    QTRY_COMPARE(visibleScoreBoxes(widget), 4);

    QSignalSpy connected(widget, &MainWidget::connected);
    widget->doConnect(QStringLiteral("127.0.0.1"), second.port());
    QTRY_COMPARE(connected.count(), 1);
    QCOMPARE(connected.at(0).at(0).toBool(), true);
    QCOMPARE(visibleScoreBoxes(widget), 3);
    QCOMPARE(widget->findChildren<QGraphicsView *>().size(), 1);
    QCOMPARE(overlayText(widget).trimmed(), Waiting);
    QCOMPARE(widget->findChildren<SceneHolder *>().size(), 1);
    QVERIFY(catcher->boxes.isEmpty());
}

void TestClientServer::userDisconnectRemovesTheGame()
{
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "2", "--rejoin-seconds", "0"}));
    widget->doConnect(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY(overlayText(widget).contains(QStringLiteral("Your Chompo")));

    // What the Disconnect menu entry does.
    QSignalSpy connected(widget, &MainWidget::connected);
    widget->doDisconnect();
    widget->deleteGUI();
    QCOMPARE(connected.count(), 1);
    QCOMPARE(connected.at(0).at(0).toBool(), false);
    QCOMPARE(visibleScoreBoxes(widget), 0);
    QVERIFY(widget->findChildren<QGraphicsView *>().isEmpty());

    // The server saw the player leave and, with nobody left, ended.
    QVERIFY(server.waitForExit(10000));
    QCOMPARE(server.exitCode(), 0);
    QVERIFY2(server.output().contains(QStringLiteral("[Connect] No more real players left. Exiting...")),
             qPrintable(server.output()));
}

void TestClientServer::killedServerIsALostConnection()
{
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "2"}));
    widget->doConnect(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY(overlayText(widget).contains(QStringLiteral("Your Chompo")));

    QSignalSpy connected(widget, &MainWidget::connected);
    server.stop();
    // ENet gives up on a silent peer after 5 to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(connected.count() == 1, 60000);
    QCOMPARE(connected.at(0).at(0).toBool(), false);
    QCOMPARE(overlayText(widget).trimmed(), QStringLiteral("Connection to the server was lost"));
    QVERIFY(catcher->boxes.isEmpty());
}

void TestClientServer::stoppedServerIsShownAndRejoined()
{
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "2", "--rounds", "0"}));
    widget->doConnect(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY(overlayText(widget).contains(QStringLiteral("Your Chompo")));
    QSignalSpy connected(widget, &MainWidget::connected);

    // A partition as the client sees it: not a packet more from the server.
    const pid_t pid = pid_t(server.processId());
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    QElapsedTimer stopped;
    stopped.start();
    auto *notice = widget->findChild<QLabel *>(QStringLiteral("interruptionNotice"));
    QVERIFY(notice);
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 3000);
    const qint64 noticed = stopped.elapsed();
    QVERIFY2(noticed <= 2000, qPrintable(QString::number(noticed)));
    QCOMPARE(notice->text(), QStringLiteral("Connection interrupted…"));

    // Longer than a try to rejoin and the wait after it.
    QTest::qWait(12000);
    QCOMPARE(::kill(pid, SIGCONT), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!connected.isEmpty() && connected.last().at(0).toBool(), 15000);
    QVERIFY2(server.waitForLineStartingWith(QStringLiteral("[Connect] Player rejoined: color=red"), 5000),
             qPrintable(server.output()));
    QTRY_COMPARE_WITH_TIMEOUT(itemsOfType(widget, Actor::Type), 3, 5000);
    QVERIFY(!widget->findChild<QLabel *>(QStringLiteral("interruptionNotice"))->isVisible());
    QVERIFY(catcher->boxes.isEmpty());
}

void TestClientServer::latecomerWatchesTheRunningRound()
{
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "1", "--rounds", "0"}));
    widget->doConnect(QStringLiteral("127.0.0.1"), server.port());
    // The opening pause is over once the eating order has gone.
    QTRY_VERIFY_WITH_TIMEOUT(overlayText(widget).contains(QStringLiteral("Your Chompo")), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(overlayText(widget), QString(), 6000);

    MainWidget watcher;
    watcher.show();
    QSignalSpy watching(&watcher, &MainWidget::watchingChanged);
    watcher.doConnect(QStringLiteral("127.0.0.1"), server.port());
    QTRY_COMPARE(watching.count(), 1);
    QCOMPARE(watching.at(0).at(0).toBool(), true);
    QCOMPARE(playerRow(&watcher), QStringList({"Watching", "Player 1"}));

    // Its first update is the whole round: the maze, the points left and
    // the figure, with play going on.
    QTRY_COMPARE(itemsOfType(&watcher, Actor::Type), 1);
    QCOMPARE(itemsOfType(&watcher, Block::Type), itemsOfType(widget, Block::Type));
    QVERIFY(itemsOfType(&watcher, Point::Type) > 100);
    QCOMPARE(overlayText(&watcher), QString());
    QVERIFY(catcher->boxes.isEmpty());
    QTRY_VERIFY((server.poll(10), !server.linesStartingWith("[Connect] New Spectator").isEmpty()));
}

QTEST_MAIN(TestClientServer)
#include "tst_clientserver.moc"
