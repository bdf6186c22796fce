#include "audio/audiomanager.h"
#include "client.h"
#include "discoverybrowser.h"
#include "fixtures/freeport.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/serverprocess.h"
#include "fixtures/testsettings.h"
#include "fixtures/windowprobe.h"
#include "mainwidget/mainwidget.h"

#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <enet/enet.h>

using namespace WindowProbe;

namespace {
QTreeWidgetItem *listed(QTreeWidget *list, const QString &server)
{
    const QList<QTreeWidgetItem *> items = list->findItems(server, Qt::MatchExactly, 0);
    return items.isEmpty() ? nullptr : items.first();
}

QString row(QTreeWidgetItem *item)
{
    return item ? QStringLiteral("%1 | %2 | %3").arg(item->text(1), item->text(2), item->text(3)) : QString();
}
}

// The connect dialog's list of games, from real servers probed on loopback.
class TestClientDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void gamesAreListedAndJoined();
    void broadcastFindsGamesOnTheLocalNetwork();
    void probedAddressesFromTheSettings_data();
    void probedAddressesFromTheSettings();
};

void TestClientDiscovery::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(QStringLiteral("Chompo Client"));
    AudioManager::instance();
}

void TestClientDiscovery::gamesAreListedAndJoined()
{
    const quint16 waitingDiscovery = freeUdpPort();
    const quint16 runningDiscovery = freeUdpPort();
    ServerProcess waiting;
    QVERIFY(waiting.start({"--maxplayers", "4", "--bots", "2", "--rounds", "0", "--discovery-port",
                           QString::number(waitingDiscovery)}));
    ServerProcess running;
    QVERIFY(running.start({"--maxplayers", "1", "--rounds", "3", "--discovery-port", QString::number(runningDiscovery)}));
    MainWidget player;
    player.doConnect(QStringLiteral("127.0.0.1"), running.port());

    QTemporaryDir settingsDir;
    TestSettings::use(settingsDir.path());
    QSettings().setValue(TestSettings::DiscoveryAddressesKey,
                         QStringList{QStringLiteral("127.0.0.1:%1").arg(waitingDiscovery),
                                     QStringLiteral("127.0.0.1:%1").arg(runningDiscovery)});
    MessageBoxCatcher catcher;
    Client client;
    client.show();
    ConnectDialog *dialog = connectDialog(&client);
    auto *list = dialog->findChild<QTreeWidget *>();
    QVERIFY(list);

    const QString waitingServer = QStringLiteral("127.0.0.1:%1").arg(waiting.port());
    const QString runningServer = QStringLiteral("127.0.0.1:%1").arg(running.port());
    QTRY_COMPARE(row(listed(list, waitingServer)), QStringLiteral("0 of 4, 2 bots | endless | Waiting"));
    QTRY_COMPARE(row(listed(list, runningServer)), QStringLiteral("1 of 1, 0 bots | 1 of 3 | Running"));
    QVERIFY(listed(list, runningServer)->foreground(0) != listed(list, waitingServer)->foreground(0));

    // A refresh keeps the list and the choice.
    QTreeWidgetItem *item = listed(list, waitingServer);
    const QRect place = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    QCOMPARE(serverBox(dialog)->currentText(), waitingServer);
    serverBox(dialog)->setEditText(QStringLiteral("typed:7000"));
    QTest::qWait(2500);
    QVERIFY(listed(list, waitingServer) && list->currentItem() == listed(list, waitingServer));
    QCOMPARE(serverBox(dialog)->currentText(), QStringLiteral("typed:7000"));
    dialog->grab().save(QStringLiteral("connect-dialog.png"));

    // A double-click joins the game, and the address enters the history.
    QSignalSpy connected(client.findChild<MainWidget *>(), &MainWidget::connected);
    // As the system delivers one: a click, then the second press as a double-click.
    const QPoint spot = list->visualItemRect(listed(list, waitingServer)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, spot);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, spot);
    QTRY_COMPARE(connected.count(), 1);
    QVERIFY(connected.at(0).at(0).toBool());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(settings(&client)->value("srvlist").toStringList().first(), waitingServer);
    QVERIFY(catcher.boxes.isEmpty());
}

void TestClientDiscovery::broadcastFindsGamesOnTheLocalNetwork()
{
    // Broadcasts only where they cannot leave this machine.
    if (qEnvironmentVariable("CHOMPO_PRIVATE_NETWORK") != QLatin1String("1"))
        QSKIP("runs only in a network namespace of its own (in-private-network.sh)");
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "2", "--discovery-port", "7322"}));

    QTemporaryDir settingsDir;
    TestSettings::use(settingsDir.path());
    QSettings().remove(TestSettings::DiscoveryAddressesKey);
    Client client;
    client.show();
    auto *list = connectDialog(&client)->findChild<QTreeWidget *>();
    const QString game = QStringLiteral("10.9.0.1:%1").arg(server.port());
    QTRY_COMPARE(row(listed(list, game)), QStringLiteral("0 of 3, 2 bots | 3 rounds | Waiting"));
}

void TestClientDiscovery::probedAddressesFromTheSettings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("targets");

    const QString self = QStringLiteral("127.0.0.1:7322");
    QTest::newRow("none but this machine") << "discoveryAddresses=@Invalid()" << QStringList{self};
    QTest::newRow("addresses with and without port")
        << "discoveryAddresses=192.168.1.255, 10.0.0.7:7400" << QStringList{self, "192.168.1.255:7322", "10.0.0.7:7400"};
    QTest::newRow("what is no address is left out")
        << "discoveryAddresses=example.org, 10.0.0.7:0, 10.0.0.8" << QStringList{self, "10.0.0.8:7322"};
}

void TestClientDiscovery::probedAddressesFromTheSettings()
{
    QFETCH(QString, file);
    QFETCH(QStringList, targets);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.conf"));
    QFile written(path);
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(("[General]\n" + file + "\n").toUtf8());
    written.close();

    const QSettings settings(path, QSettings::IniFormat);
    QStringList probed;
    for (const DiscoveryBrowser::Target &target : DiscoveryBrowser::targetsFromSettings(settings))
        probed << QStringLiteral("%1:%2").arg(target.first.toString()).arg(target.second);
    QCOMPARE(probed, targets);
}

QTEST_MAIN(TestClientDiscovery)
#include "tst_clientdiscovery.moc"
