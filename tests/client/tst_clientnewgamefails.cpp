// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "client.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/newgameprobe.h"
#include "fixtures/testsettings.h"
#include "fixtures/windowprobe.h"
#include "mainwidget/mainwidget.h"

#include <QTemporaryDir>
#include <QtTest>

#include <enet/enet.h>

// A server program beside the suite that ends at once with an error.
class TestClientNewGameFails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void serverEndingAtOnceGivesItsFirstErrorLine();
};

void TestClientNewGameFails::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    AudioManager::instance();
}

void TestClientNewGameFails::serverEndingAtOnceGivesItsFirstErrorLine()
{
    QTemporaryDir settingsDir;
    TestSettings::use(settingsDir.path());
    MessageBoxCatcher catcher;
    Client client;
    client.show();
    QSignalSpy connected(client.findChild<MainWidget *>(), &MainWidget::connected);

    NewGameProbe::startGame(&client, 4, 3, 3);
    QTRY_COMPARE(catcher.boxes,
                 QStringList{"Error|The server program ended at once:\nInvalid port-option: 0|critical"});
    QCOMPARE(connected.count(), 0);
    QVERIFY(!NewGameProbe::localServer(&client)->isRunning());
    QVERIFY(WindowProbe::action(&client, "&New Game…")->isEnabled());
}

QTEST_MAIN(TestClientNewGameFails)
#include "tst_clientnewgamefails.moc"
