// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "client.h"
#include "fixtures/clientprobe.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/newgameprobe.h"
#include "fixtures/serverprocess.h"
#include "fixtures/testsettings.h"
#include "fixtures/windowprobe.h"
#include "mainwidget/lobbyview.h"
#include "mainwidget/mainwidget.h"
#include "model/actor.h"
#include "model/sceneholder.h"
#include "startpanel.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <enet/enet.h>

using namespace WindowProbe;

namespace {

const QString Free = QStringLiteral("free");
const QString Bot = QStringLiteral("bot");

// What the lobby of the window says about each seat, seat 0 first.
QStringList lobbySeats(QWidget *widget)
{
    QStringList seats;
    auto *lobby = widget->findChild<LobbyView *>();
    if (!lobby || !lobby->isVisible())
        return seats;
    for (int seat = 1;; ++seat) {
        auto *label = lobby->findChild<QLabel *>(QStringLiteral("lobbySeat%1").arg(seat));
        if (!label)
            return seats;
        seats << label->text();
    }
}

QPushButton *button(QWidget *widget, const QString &text)
{
    for (QPushButton *candidate : widget->findChildren<QPushButton *>()) {
        if (candidate->text() == text && candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

int actorCount(QWidget *widget)
{
    int count = 0;
    if (SceneHolder *holder = ClientProbe::scene(widget)) {
        for (QGraphicsItem *item : holder->items())
            count += item->type() == Actor::Type;
    }
    return count;
}

// The window's own game hosted for others on the network, 3 seats, no bots.
void hostSharedGame(Client *client)
{
    GameOptions options;
    options.seats = 3;
    options.bots = 0;
    options.rounds = 1;
    options.shared = true;
    options.save(*settings(client));
    action(client, QStringLiteral("&New Game…"))->trigger();
    auto *dialog = client->findChild<NewGameDialog *>();
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

} // namespace

// The lobby of a waiting game and the seats kept for a restarted window,
// with the real server program beside the suite.
class TestClientLobby : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lobbyListsJoinsAndLeaves();
    void restartedWindowRejoinsItsSeat_data();
    void restartedWindowRejoinsItsSeat();

private:
    QTemporaryDir *settingsDir = nullptr;
    MessageBoxCatcher *catcher = nullptr;
    Client *client = nullptr;
};

void TestClientLobby::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(QStringLiteral("Chompo Client"));
    AudioManager::instance();
}

void TestClientLobby::init()
{
    settingsDir = new QTemporaryDir;
    QVERIFY(settingsDir->isValid());
    TestSettings::use(settingsDir->path());
    catcher = new MessageBoxCatcher(this);
    client = new Client;
    client->show();
}

void TestClientLobby::cleanup()
{
    delete client;
    client = nullptr;
    delete catcher;
    catcher = nullptr;
    delete settingsDir;
    settingsDir = nullptr;
}

void TestClientLobby::lobbyListsJoinsAndLeaves()
{
    settings(client)->setValue(QStringLiteral("playerName"), QStringLiteral("Ann"));
    client->findChild<MainWidget *>()->setPlayerName(QStringLiteral("Ann"));
    hostSharedGame(client);
    auto *host = client->findChild<MainWidget *>();
    QTRY_COMPARE(lobbySeats(host), (QStringList{QStringLiteral("Ann (you)"), Free, Free}));
    QVERIFY(button(host, QStringLiteral("Start Now")));
    const quint16 port = NewGameProbe::localServer(client)->port();

    // Another player on this machine joins, and leaves again.
    MainWidget guest;
    guest.show();
    guest.setPlayerName(QStringLiteral("Bob"));
    guest.doConnect(QStringLiteral("127.0.0.1"), port);
    QTRY_COMPARE(lobbySeats(host), (QStringList{QStringLiteral("Ann (you)"), QStringLiteral("Bob"), Free}));
    QTRY_COMPARE(lobbySeats(&guest), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob (you)"), Free}));
    // Only the window that started the server may start the game.
    QVERIFY(!button(&guest, QStringLiteral("Start Now")));
    QVERIFY(!guest.findChild<QComboBox *>() || !guest.findChild<QComboBox *>()->isVisible());
    client->grab().save(QStringLiteral("lobby.png"));

    guest.doDisconnect();
    QTRY_COMPARE(lobbySeats(host), (QStringList{QStringLiteral("Ann (you)"), Free, Free}));

    guest.doConnect(QStringLiteral("127.0.0.1"), port);
    QTRY_COMPARE(lobbySeats(host), (QStringList{QStringLiteral("Ann (you)"), QStringLiteral("Bob"), Free}));
    auto *level = host->findChild<LobbyView *>()->findChild<QComboBox *>();
    level->setCurrentIndex(level->findData(QStringLiteral("hard")));
    emit level->activated(level->currentIndex());
    QTRY_COMPARE(guest.findChild<LobbyView *>()->findChild<QComboBox *>()->currentData().toString(),
                 QStringLiteral("hard"));

    button(host, QStringLiteral("Start Now"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(actorCount(host), 3, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(actorCount(&guest), 3, 10000);
    QVERIFY(lobbySeats(host).isEmpty());
    QVERIFY2(catcher->boxes.isEmpty(), qPrintable(catcher->boxes.join('\n')));
}

void TestClientLobby::restartedWindowRejoinsItsSeat_data()
{
    // Players at the computer: a second one has a seat of its own to take back.
    QTest::addColumn<int>("localPlayers");
    QTest::newRow("one player") << 1;
    QTest::newRow("two players") << 2;
}

void TestClientLobby::restartedWindowRejoinsItsSeat()
{
    QFETCH(int, localPlayers);
    // The players and bots fill the seats: the game begins as the window joins.
    ServerProcess server;
    QVERIFY2(server.start(
                 {"--maxplayers", "3", "--bots", QString::number(3 - localPlayers), "--rounds", "0", "--seed", "7"}),
             qPrintable(server.output()));
    delete client;
    client = nullptr;
    QSettings userSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    userSettings.setValue(QStringLiteral("playerName"), QStringLiteral("Rita"));
    userSettings.setValue(QStringLiteral("newGame/localPlayers"), localPlayers);
    userSettings.setValue(QStringLiteral("newGame/partnerName"), QStringLiteral("Ben"));
    userSettings.sync();

    QProcess window;
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(QCoreApplication::applicationDirPath() + QStringLiteral("/seatholder"),
                 {settingsDir->path(), QString::number(server.port())});
    QVERIFY(window.waitForStarted());
    QVERIFY(window.waitForReadyRead(15000));
    QCOMPARE(window.readLine().trimmed(), QByteArray("held"));
    // Killed once its figure has eaten.
    int points = 0;
    QDeadlineTimer eating(20000);
    while (points == 0 && !eating.hasExpired()) {
        if (!window.canReadLine() && !window.waitForReadyRead(1000))
            continue;
        const QByteArray line = window.readLine().trimmed();
        if (line.startsWith("points "))
            points = line.mid(7).toInt();
    }
    QVERIFY(points > 0);
    QVERIFY(server.waitForLineStartingWith(QStringLiteral("[Connect] New Player: color=red"), 5000));
    const QString partnerSeats = QStringLiteral("partnerRejoinSeats");
    if (localPlayers > 1) {
        QVERIFY(server.waitForLineStartingWith(QStringLiteral("[Connect] New Player: color=blue"), 5000));
        // The second player's seat is kept beside the first one's.
        QTRY_VERIFY((userSettings.sync(), !userSettings.value(partnerSeats).toMap().isEmpty()));
    }
    window.kill();
    QVERIFY(window.waitForFinished(5000));
    const QVariantMap held = QSettings(QCoreApplication::organizationName(), QCoreApplication::applicationName())
                                 .value(QStringLiteral("rejoinSeats"))
                                 .toMap();
    QCOMPARE(held.keys(), QStringList{QStringLiteral("127.0.0.1:%1").arg(server.port())});
    QVERIFY(server.waitForLine(QStringLiteral("[Connect] Actor color=red is now a bot"), 10000));
    if (localPlayers > 1)
        QVERIFY(server.waitForLine(QStringLiteral("[Connect] Actor color=blue is now a bot"), 10000));

    // Started again under another name: the seat's name comes back with it.
    userSettings.setValue(QStringLiteral("playerName"), QStringLiteral("Other"));
    userSettings.setValue(QStringLiteral("newGame/partnerName"), QStringLiteral("Another"));
    userSettings.sync();
    client = new Client;
    client->show();
    auto *panel = client->findChild<StartPanel *>();
    QPushButton *rejoin = button(panel, QStringLiteral("Rejoin your seat"));
    QVERIFY(rejoin);
    // The Connect dialog offers it too.
    ConnectDialog *dialog = openConnectDialog(client);
    QVERIFY(button(dialog, QStringLiteral("Rejoin your seat")));
    dialog->reject();

    rejoin->click();
    QTRY_VERIFY(isConnected(client));
    QVERIFY(server.waitForLineStartingWith(QStringLiteral("[Connect] Player rejoined: color=red"), 5000));
    auto *game = client->findChild<MainWidget *>();
    QTRY_COMPARE(actorCount(game), 3);
    QCOMPARE(ClientProbe::scene(game)->ownColor(), Color::Red);
    QTRY_COMPARE(ClientProbe::scoreBox(game, 0)->title(), QStringLiteral("Rita"));
    if (localPlayers > 1) {
        // Polled in turns: the second player's connection is served meanwhile.
        QTRY_VERIFY2((server.poll(10),
                      !server.linesStartingWith(QStringLiteral("[Connect] Player rejoined: color=blue")).isEmpty()),
                     qPrintable(server.output()));
        QTRY_COMPARE(ClientProbe::scoreBox(game, 1)->title(), QStringLiteral("Ben"));
    }
    server.poll(100);
    QCOMPARE(server.linesStartingWith(QStringLiteral("[Connect] New Player")).size(), localPlayers);
    QTRY_VERIFY(ClientProbe::score(game, 0, 0).toInt() >= points);
    QVERIFY2(catcher->boxes.isEmpty(), qPrintable(catcher->boxes.join('\n')));

    // Used: the token the server gave now replaces the old one.
    const QVariantMap stored = settings(client)->value(QStringLiteral("rejoinSeats")).toMap();
    QCOMPARE(stored.keys(), held.keys());
    const QString key = held.firstKey();
    QVERIFY(!stored.value(key).toMap().value("token").toByteArray().isEmpty());
    QVERIFY(stored.value(key).toMap().value("token") != held.value(key).toMap().value("token"));
}

QTEST_MAIN(TestClientLobby)
#include "tst_clientlobby.moc"
