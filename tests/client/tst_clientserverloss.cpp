// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "faultfigures.h"
#include "fixtures/clientprobe.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/serverprocess.h"
#include "mainwidget/mainwidget.h"

#include <QtTest>

#include <enet/enet.h>

#include <csignal>

using namespace ClientProbe;

namespace {
// ENet's own time-out of the client's connection, at its longest.
constexpr int ClientTimeout = 30000;
const QString RoundShown = QStringLiteral("Your Chompo");
}

// The game widget against a real server that dies under it.
class TestClientServerLoss : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lostServerIsReportedAndANewOneCanBeJoined();
};

void TestClientServerLoss::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    AudioManager::instance();
}

void TestClientServerLoss::lostServerIsReportedAndANewOneCanBeJoined()
{
    MessageBoxCatcher catcher;
    MainWidget widget;
    widget.show();
    ServerProcess first;
    QVERIFY(first.start({"--maxplayers", "3", "--bots", "2", "--rounds", "0"}));
    widget.doConnect(QStringLiteral("127.0.0.1"), first.port());
    QTRY_VERIFY(overlayText(&widget).contains(RoundShown));

    QSignalSpy connected(&widget, &MainWidget::connected);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(::kill(pid_t(first.processId()), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, ClientTimeout + 5000);
    const qint64 noticed = clock.elapsed();
    QCOMPARE(connected.at(0).at(0).toBool(), false);
    QVERIFY2(noticed <= ClientTimeout, qPrintable(QString::number(noticed)));

    ServerProcess second;
    QVERIFY(second.start({"--maxplayers", "3", "--bots", "2", "--rounds", "0"}));
    widget.doConnect(QStringLiteral("127.0.0.1"), second.port());
    QTRY_COMPARE(connected.count(), 2);
    QCOMPARE(connected.at(1).at(0).toBool(), true);
    QTRY_VERIFY(overlayText(&widget).contains(RoundShown));
    QVERIFY(catcher.boxes.isEmpty());

    FaultFigures::add(
        QStringLiteral("server killed: the client noticed after %1 ms and joined a new server").arg(noticed));
}

FAULT_SUITE_MAIN(TestClientServerLoss)
#include "tst_clientserverloss.moc"
