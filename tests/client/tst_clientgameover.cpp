// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "fixtures/clientprobe.h"
#include "fixtures/hunterseeker.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/serverprocess.h"
#include "mainwidget/mainwidget.h"

#include <QGraphicsView>
#include <QGroupBox>
#include <QtTest>

#include <enet/enet.h>

using namespace ClientProbe;

// A whole game against the real server, to its end, the player running
// into the figure that hunts it.
class TestClientGameOver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void serverEndingTheGameShowsTheVerdict();
};

void TestClientGameOver::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    AudioManager::instance();
}

void TestClientGameOver::serverEndingTheGameShowsTheVerdict()
{
    MessageBoxCatcher catcher;
    MainWidget game;
    MainWidget *widget = &game;
    widget->show();
    ServerProcess server;
    // A seed whose maze puts the player near its hunter: the round ends soon.
    QVERIFY(server.start({"--maxplayers", "4", "--bots", "3", "--rounds", "1", "--seed", "12"}));
    QSignalSpy connected(widget, &MainWidget::connected);
    widget->doConnect(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY(overlayText(widget).contains(QStringLiteral("Your Chompo")));

    HunterSeeker seeker(widget);
    QTRY_VERIFY_WITH_TIMEOUT(connected.count() == 2, 120000);
    QCOMPARE(connected.at(1).at(0).toBool(), false);
    QVERIFY2(server.waitForExit(10000), qPrintable(server.output()));
    QCOMPARE(server.exitCode(), 0);

    // The verdict names the winner as the server named the seats.
    QCOMPARE(playerRow(widget), (QStringList{"Player 1", "Bot 1", "Bot 2", "Bot 3"}));
    uint best = 0;
    for (int seat = 0; seat < 4; ++seat)
        best = qMax(best, score(widget, seat, 1).toUInt());
    QStringList winners;
    for (int seat = 0; seat < 4; ++seat) {
        if (score(widget, seat, 1).toUInt() == best)
            winners << playerRow(widget).at(seat);
    }
    QCOMPARE(endText(widget),
             winners.first() == "Player 1" ? QStringLiteral("You won!") : winners.join(" and ") + " won!");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(widget->findChildren<QGroupBox *>().size(), 4);
    QCOMPARE(widget->findChildren<QGraphicsView *>().size(), 1);
    QVERIFY(catcher.boxes.isEmpty());
}

QTEST_MAIN(TestClientGameOver)
#include "tst_clientgameover.moc"
