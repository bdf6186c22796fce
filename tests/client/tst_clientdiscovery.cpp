// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "client.h"
#include "discoverybrowser.h"
#include "fixtures/freeport.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/serverprocess.h"
#include "fixtures/testsettings.h"
#include "fixtures/windowprobe.h"
#include "mainwidget/mainwidget.h"
#include "net/discovery.h"

#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUdpSocket>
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

// A discovery port on loopback that a browser probes, played by the test.
class ProbedPort
{
public:
    ProbedPort() { socket.bind(QHostAddress(QHostAddress::LocalHost), 0); }

    DiscoveryBrowser::Target target() const { return {QHostAddress(QHostAddress::LocalHost), socket.localPort()}; }

    // Waits for the browser's probe; the browser's port and the nonce it sent.
    bool waitForProbe(quint16 *browserPort, ProtoBuf::DiscoveryProbe *probe)
    {
        QElapsedTimer clock;
        clock.start();
        while (!socket.hasPendingDatagrams() && clock.elapsed() < 5000)
            QTest::qWait(10);
        const QNetworkDatagram datagram = socket.receiveDatagram();
        *browserPort = static_cast<quint16>(datagram.senderPort());
        return datagram.isValid() && probe->ParseFromArray(datagram.data().constData(), datagram.data().size());
    }

    QUdpSocket socket;
};

QByteArray answerBytes(quint32 gamePort, const quint64 *nonce)
{
    ProtoBuf::DiscoveryAnswer answer;
    answer.set_magic(DiscoveryAnswerMagic);
    answer.set_protocol_version(ProtocolVersion);
    answer.set_game_port(gamePort);
    answer.set_seats(4);
    answer.set_humans(1);
    answer.set_bots(0);
    answer.set_rounds(3);
    answer.set_current_round(0);
    answer.set_playing(false);
    if (nonce)
        answer.set_nonce(*nonce);
    const std::string bytes = answer.SerializeAsString();
    return QByteArray(bytes.data(), int(bytes.size()));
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
    void onlyAnswersToProbesAreListed_data();
    void onlyAnswersToProbesAreListed();
    void oneGamePerAnsweringPort();
    void listIsCapped();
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
    QVERIFY(waiting.start(
        {"--maxplayers", "4", "--bots", "2", "--rounds", "0", "--discovery-port", QString::number(waitingDiscovery)}));
    ServerProcess running;
    QVERIFY(
        running.start({"--maxplayers", "1", "--rounds", "3", "--discovery-port", QString::number(runningDiscovery)}));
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
    ConnectDialog *dialog = openConnectDialog(&client);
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
    auto *list = openConnectDialog(&client)->findChild<QTreeWidget *>();
    const QString game = QStringLiteral("10.9.0.1:%1").arg(server.port());
    QTRY_COMPARE(row(listed(list, game)), QStringLiteral("0 of 3, 2 bots | 3 rounds | Waiting"));
}

void TestClientDiscovery::probedAddressesFromTheSettings_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("targets");

    const QString self = QStringLiteral("127.0.0.1:7322");
    QTest::newRow("none but this machine") << "discoveryAddresses=@Invalid()" << QStringList{self};
    QTest::newRow("addresses with and without port") << "discoveryAddresses=192.168.1.255, 10.0.0.7:7400"
                                                     << QStringList{self, "192.168.1.255:7322", "10.0.0.7:7400"};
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

void TestClientDiscovery::onlyAnswersToProbesAreListed_data()
{
    QTest::addColumn<bool>("fromProbedPort");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("nonce");
    QTest::addColumn<bool>("listed");

    QTest::newRow("the probed port with the probe's nonce") << true << "127.0.0.1"
                                                            << "echoed" << true;
    QTest::newRow("the probed port, an older server without a nonce") << true << "127.0.0.1"
                                                                      << "none" << true;
    QTest::newRow("the probed port with another nonce") << true << "127.0.0.1"
                                                        << "other" << false;
    QTest::newRow("another port with the probe's nonce") << false << "127.0.0.1"
                                                         << "echoed" << false;
    QTest::newRow("another port without a nonce") << false << "127.0.0.1"
                                                  << "none" << false;
    QTest::newRow("another address with the probe's nonce") << false << "127.0.0.2"
                                                            << "echoed" << false;
}

void TestClientDiscovery::onlyAnswersToProbesAreListed()
{
    QFETCH(bool, fromProbedPort);
    QFETCH(QString, address);
    QFETCH(QString, nonce);
    QFETCH(bool, listed);
    ProbedPort probed;
    ProbedPort marker;
    DiscoveryBrowser browser({probed.target(), marker.target()});
    quint16 browserPort = 0;
    ProtoBuf::DiscoveryProbe probe;
    QVERIFY(probed.waitForProbe(&browserPort, &probe));
    QVERIFY(marker.waitForProbe(&browserPort, &probe));

    QUdpSocket other;
    if (!fromProbedPort)
        QVERIFY(other.bind(QHostAddress(address), address == "127.0.0.1" ? 0 : probed.socket.localPort()));
    QUdpSocket &sender = fromProbedPort ? probed.socket : other;
    const quint64 echoed = probe.nonce();
    const quint64 otherNonce = echoed + 1;
    const quint64 *sent = nonce == "echoed" ? &echoed : nonce == "other" ? &otherNonce : nullptr;
    sender.writeDatagram(answerBytes(7321, sent), QHostAddress::LocalHost, browserPort);
    // An answer that comes later shows that the one before was read.
    marker.socket.writeDatagram(answerBytes(7400, &echoed), QHostAddress::LocalHost, browserPort);
    QTRY_VERIFY(!browser.games().isEmpty());
    QTest::qWait(50);

    QStringList games;
    for (const FoundGame &game : browser.games())
        games << game.serverText();
    QCOMPARE(games.contains(QStringLiteral("127.0.0.1:7321")) || games.contains(QStringLiteral("127.0.0.2:7321")),
             listed);
}

void TestClientDiscovery::oneGamePerAnsweringPort()
{
    // A port that answers with a thousand games, as a forger would.
    ProbedPort probed;
    DiscoveryBrowser browser({probed.target()});
    quint16 browserPort = 0;
    ProtoBuf::DiscoveryProbe probe;
    QVERIFY(probed.waitForProbe(&browserPort, &probe));
    const quint64 echoed = probe.nonce();
    for (quint32 gamePort = 10000; gamePort < 11000; ++gamePort)
        probed.socket.writeDatagram(answerBytes(gamePort, &echoed), QHostAddress::LocalHost, browserPort);
    QTRY_VERIFY(!browser.games().isEmpty());
    QTest::qWait(200);
    QCOMPARE(browser.games().size(), 1);
}

void TestClientDiscovery::listIsCapped()
{
    // More probed servers than the list takes, each answering once.
    QList<QSharedPointer<ProbedPort>> servers;
    QList<DiscoveryBrowser::Target> targets;
    for (int i = 0; i < DiscoveryBrowser::MaxGames + 6; ++i) {
        servers << QSharedPointer<ProbedPort>::create();
        targets << servers.last()->target();
    }
    DiscoveryBrowser browser(targets);
    quint32 gamePort = 20000;
    for (const auto &server : qAsConst(servers)) {
        quint16 browserPort = 0;
        ProtoBuf::DiscoveryProbe probe;
        QVERIFY(server->waitForProbe(&browserPort, &probe));
        const quint64 echoed = probe.nonce();
        server->socket.writeDatagram(answerBytes(gamePort++, &echoed), QHostAddress::LocalHost, browserPort);
    }
    QTRY_VERIFY(browser.games().size() >= DiscoveryBrowser::MaxGames);
    QTest::qWait(200);
    QCOMPARE(browser.games().size(), DiscoveryBrowser::MaxGames);
}

QTEST_MAIN(TestClientDiscovery)
#include "tst_clientdiscovery.moc"
