// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "client.h"
#include "fixtures/clientprobe.h"
#include "fixtures/fakeserver.h"
#include "fixtures/freeport.h"
#include "fixtures/hunterseeker.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/newgameprobe.h"
#include "fixtures/serverprocess.h"
#include "fixtures/testsettings.h"
#include "fixtures/windowprobe.h"
#include "mainwidget/mainwidget.h"
#include "mainwidget/resultsscreen.h"
#include "model/actor.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <enet/enet.h>

using namespace WindowProbe;
using namespace NewGameProbe;

namespace {

int actorCount(QWidget *widget)
{
    int count = 0;
    if (SceneHolder *holder = ClientProbe::scene(widget)) {
        for (QGraphicsItem *item : holder->items())
            count += item->type() == Actor::Type;
    }
    return count;
}

QPushButton *button(QWidget *widget, const QString &text)
{
    for (QPushButton *candidate : widget->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

} // namespace

// Games hosted from the window, with the real server program beside the suite.
class TestClientNewGame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newGamePlaysToTheVerdict();
    void newGameAlwaysStarts_data();
    void newGameAlwaysStarts();
    void pairGameAlwaysStarts_data();
    void pairGameAlwaysStarts();
    void serverEndsWithTheGame_data();
    void serverEndsWithTheGame();
    void serverEndsWhenTheClientIsKilled();
    void playAgainStartsTheSameGameAgain();
    void otherPlayersPlayAgainWhenTheHostDoes();

private:
    QTemporaryDir *settingsDir = nullptr;
    MessageBoxCatcher *catcher = nullptr;
    Client *client = nullptr;
};

void TestClientNewGame::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(QStringLiteral("Chompo Client"));
    AudioManager::instance();
}

void TestClientNewGame::init()
{
    settingsDir = new QTemporaryDir;
    QVERIFY(settingsDir->isValid());
    TestSettings::use(settingsDir->path());
    catcher = new MessageBoxCatcher(this);
    client = new Client;
    client->show();
}

void TestClientNewGame::cleanup()
{
    delete client;
    client = nullptr;
    delete catcher;
    catcher = nullptr;
    delete settingsDir;
    settingsDir = nullptr;
}

void TestClientNewGame::newGamePlaysToTheVerdict()
{
    auto *game = client->findChild<MainWidget *>();
    QSignalSpy connected(game, &MainWidget::connected);
    startGame(client, 3, 2, 1, QStringLiteral(" Ann\tie\x01 "));
    QVERIFY2(catcher->boxes.isEmpty(), qPrintable(catcher->boxes.join('\n')));
    QCOMPARE(settings(client)->value("playerName").toString(), QStringLiteral("Ann ie"));
    QTRY_COMPARE(connected.count(), 1);
    QVERIFY(connected.at(0).at(0).toBool());
    QVERIFY(localServer(client)->isRunning());
    QCOMPARE(settings(client)->value("newGame/seats").toInt(), 3);
    const QStringList names{"Ann ie", "Bot 1", "Bot 2"};
    QTRY_COMPARE(ClientProbe::playerRow(game), names);

    HunterSeeker seeker(game);
    QTRY_VERIFY_WITH_TIMEOUT(connected.count() == 2, 120000);
    uint best = 0;
    for (int seat = 0; seat < 3; ++seat)
        best = qMax(best, ClientProbe::score(game, seat, 1).toUInt());
    QStringList winners;
    for (int seat = 0; seat < 3; ++seat) {
        if (ClientProbe::score(game, seat, 1).toUInt() == best)
            winners << names.at(seat);
    }
    QCOMPARE(ClientProbe::endText(game),
             winners.first() == names.first() ? QStringLiteral("You won!") : winners.join(" and ") + " won!");
    // The server ended with its game.
    QTRY_VERIFY(!localServer(client)->isRunning());
}

void TestClientNewGame::newGameAlwaysStarts_data()
{
    // The choices of the last game, as the dialog finds them, then the
    // seats and the sharing chosen now, and the bots the game gets.
    QTest::addColumn<int>("lastSeats");
    QTest::addColumn<int>("lastBots");
    QTest::addColumn<bool>("lastShared");
    QTest::addColumn<int>("seats");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<int>("bots");
    QTest::newRow("4 seats after a game alone, this computer only") << 1 << 0 << false << 4 << false << 3;
    QTest::newRow("alone after 4 seats") << 4 << 3 << false << 1 << false << 0;
    QTest::newRow("a shared game made local") << 4 << 1 << true << 4 << false << 3;
    QTest::newRow("3 seats after 4 with 2 bots, this computer only") << 4 << 2 << false << 3 << false << 2;
    QTest::newRow("stored bots beyond the seats") << 3 << 7 << false << 3 << false << 2;
    QTest::newRow("4 shared seats after a game alone keep one player") << 1 << 0 << true << 4 << true << 3;
    QTest::newRow("shared 3 seats after 4 with 2 bots keep two players") << 4 << 2 << true << 3 << true << 1;
    QTest::newRow("a local game shared keeps its player") << 3 << 2 << false << 3 << true << 2;
    QTest::newRow("shared without bots") << 3 << 0 << true << 3 << true << 0;
}

void TestClientNewGame::newGameAlwaysStarts()
{
    QFETCH(int, lastSeats);
    QFETCH(int, lastBots);
    QFETCH(bool, lastShared);
    QFETCH(int, seats);
    QFETCH(bool, shared);
    QFETCH(int, bots);
    GameOptions last;
    last.seats = lastSeats;
    last.bots = lastBots;
    last.shared = lastShared;
    last.rounds = 1;
    last.save(*settings(client));

    action(client, QStringLiteral("&New Game…"))->trigger();
    auto *dialog = client->findChild<NewGameDialog *>();
    QVERIFY(dialog);
    auto *seatBox = dialog->findChild<QComboBox *>();
    seatBox->setCurrentIndex(seatBox->findData(seats));
    for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
        if (box->text() == QStringLiteral("Let players on my network join"))
            box->setChecked(shared);
    }
    QCOMPARE(dialog->options().seats, seats);
    QCOMPARE(dialog->options().bots, bots);
    QCOMPARE(dialog->options().shared, shared);
    // A game on this computer only says why its bots are fixed.
    QSpinBox *botBox = dialog->findChildren<QSpinBox *>().at(0);
    QCOMPARE(botBox->isEnabled(), shared);
    bool noteShown = false;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        noteShown = noteShown
            || (label->text().startsWith(QStringLiteral("Only this computer")) && label->isVisibleTo(dialog));
    QCOMPARE(noteShown, !shared && seats > 1);
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();

    QTRY_VERIFY(isConnected(client));
    QVERIFY2(catcher->boxes.isEmpty(), qPrintable(catcher->boxes.join('\n')));
    // The secret that lets this window start the game never shows in the
    // server's command line.
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(localServer(client)->processId()));
    QVERIFY(commandLine.open(QIODevice::ReadOnly));
    const QByteArray arguments = commandLine.readAll();
    QVERIFY(arguments.contains("--starter-secret-stdin"));
    QVERIFY(!localServer(client)->starterSecret().isEmpty());
    QVERIFY(!arguments.contains(localServer(client)->starterSecret()));

    auto *game = client->findChild<MainWidget *>();
    // Seats left for players elsewhere wait in the lobby, until the player
    // who started the game starts it.
    if (seats - bots > 1) {
        QTRY_VERIFY(button(game, QStringLiteral("Start Now"))
                    && button(game, QStringLiteral("Start Now"))->isVisible());
        button(game, QStringLiteral("Start Now"))->click();
    }
    QTRY_COMPARE_WITH_TIMEOUT(actorCount(game), seats, 10000);
}

void TestClientNewGame::pairGameAlwaysStarts_data()
{
    // As above, with two players at this computer chosen now: the seats
    // asked for, and the seats and bots the game gets.
    QTest::addColumn<int>("lastSeats");
    QTest::addColumn<int>("lastBots");
    QTest::addColumn<bool>("lastShared");
    QTest::addColumn<int>("askedSeats");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<int>("seats");
    QTest::addColumn<int>("bots");
    QTest::newRow("this computer only, 4 seats") << 4 << 3 << false << 4 << false << 4 << 2;
    QTest::newRow("one seat has no room for two") << 1 << 0 << false << 1 << false << 3 << 1;
    QTest::newRow("shared 3 seats after 4 with 3 bots") << 4 << 3 << true << 3 << true << 3 << 1;
    QTest::newRow("shared 4 seats without bots") << 4 << 0 << true << 4 << true << 4 << 0;
}

void TestClientNewGame::pairGameAlwaysStarts()
{
    QFETCH(int, lastSeats);
    QFETCH(int, lastBots);
    QFETCH(bool, lastShared);
    QFETCH(int, askedSeats);
    QFETCH(bool, shared);
    QFETCH(int, seats);
    QFETCH(int, bots);
    GameOptions last;
    last.seats = lastSeats;
    last.bots = lastBots;
    last.shared = lastShared;
    last.rounds = 1;
    last.save(*settings(client));

    action(client, QStringLiteral("&New Game…"))->trigger();
    auto *dialog = client->findChild<NewGameDialog *>();
    QVERIFY(dialog);
    auto *seatBox = dialog->findChild<QComboBox *>();
    for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
        if (box->accessibleName() == QStringLiteral("Players on this computer"))
            box->setCurrentIndex(box->findData(2));
    }
    seatBox->setCurrentIndex(seatBox->findData(askedSeats));
    for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
        if (box->text() == QStringLiteral("Let players on my network join"))
            box->setChecked(shared);
    }
    QCOMPARE(dialog->options().localPlayers, 2);
    QCOMPARE(dialog->options().seats, seats);
    QCOMPARE(dialog->options().bots, bots);
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();

    QTRY_VERIFY(isConnected(client));
    QVERIFY2(catcher->boxes.isEmpty(), qPrintable(catcher->boxes.join('\n')));
    auto *game = client->findChild<MainWidget *>();
    // Only seats for players elsewhere wait for Start Now; the lobby
    // counts both players here as "you".
    if (seats - bots > 2) {
        QTRY_VERIFY(button(game, QStringLiteral("Start Now"))
                    && button(game, QStringLiteral("Start Now"))->isVisible());
        for (int seat = 1; seat <= 2; ++seat) {
            auto *label = game->findChild<QLabel *>(QStringLiteral("lobbySeat%1").arg(seat));
            QVERIFY(label);
            QTRY_VERIFY2(label->text().endsWith(QStringLiteral("(you)")), qPrintable(label->text()));
        }
        button(game, QStringLiteral("Start Now"))->click();
    }
    QTRY_COMPARE_WITH_TIMEOUT(actorCount(game), seats, 10000);
}

void TestClientNewGame::serverEndsWithTheGame_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("disconnect") << "disconnect";
    QTest::newRow("connect elsewhere") << "elsewhere";
    QTest::newRow("close the window") << "close";
    QTest::newRow("another new game") << "new game";
}

void TestClientNewGame::serverEndsWithTheGame()
{
    QFETCH(QString, how);
    FakeServer elsewhere;
    elsewhere.setInit(FakeServer::init(1, 3));
    QVERIFY(elsewhere.open());

    startGame(client, 4, 2, 0);
    QTRY_VERIFY(isConnected(client));
    QVERIFY2(catcher->boxes.isEmpty(), qPrintable(catcher->boxes.join('\n')));
    const qint64 server = localServer(client)->processId();
    QVERIFY(processExists(server));

    if (how == "disconnect") {
        action(client, "Di&sconnect")->trigger();
    } else if (how == "elsewhere") {
        action(client, "Di&sconnect")->trigger();
        action(client, "C&onnect")->trigger();
        submit(connectDialog(client), QStringLiteral("127.0.0.1:%1").arg(elsewhere.port()));
        QTRY_VERIFY(elsewhere.hasClient());
    } else if (how == "close") {
        client->close();
        delete client;
        client = nullptr;
    } else {
        action(client, "Di&sconnect")->trigger();
        startGame(client, 1, 0, 0);
        QVERIFY(localServer(client)->processId() != server);
        QVERIFY(processExists(localServer(client)->processId()));
    }
    // Reaped as well: no zombie either.
    QVERIFY(!processExists(server));
    QVERIFY(catcher->boxes.isEmpty());
}

void TestClientNewGame::serverEndsWhenTheClientIsKilled()
{
    // A program that hosts a game and prints the server's process id.
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QCoreApplication::applicationDirPath() + QStringLiteral("/localserverhost"), QStringList());
    QVERIFY(host.waitForStarted());
    QVERIFY(host.waitForReadyRead(15000));
    bool ok = false;
    const qint64 server = host.readLine().trimmed().toLongLong(&ok);
    QVERIFY(ok && processRuns(server));

    host.kill();
    QVERIFY(host.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!processRuns(server), 10000);
}

namespace {
QByteArray commandLine(qint64 process)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(process));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QPushButton *resultsButton(QWidget *game, const QString &text)
{
    auto *results = game->findChild<ResultsScreen *>();
    const QList<QPushButton *> buttons = results ? results->findChildren<QPushButton *>() : QList<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}
}

void TestClientNewGame::playAgainStartsTheSameGameAgain()
{
    auto *game = client->findChild<MainWidget *>();
    QSignalSpy connected(game, &MainWidget::connected);
    // On this machine only: the server runs without discovery.
    startGame(client, 3, 2, 1, QStringLiteral("Ann"));
    QTRY_COMPARE(connected.count(), 1);
    const qint64 first = localServer(client)->processId();
    const QByteArray options = commandLine(first);
    QVERIFY(options.contains(QByteArray("--no-discovery")));
    QVERIFY(options.contains(QByteArray("--rounds\0"
                                        "1\0",
                                        11)));

    HunterSeeker seeker(game);
    QTRY_VERIFY_WITH_TIMEOUT(connected.count() == 2, 120000);
    QPushButton *again = resultsButton(game, QStringLiteral("Play Again"));
    QVERIFY(again);
    QTRY_VERIFY(again->isVisible());
    QTRY_VERIFY(!localServer(client)->isRunning());

    again->click();
    QVERIFY2(catcher->boxes.isEmpty(), qPrintable(catcher->boxes.join('\n')));
    QTRY_COMPARE(connected.count(), 3);
    QVERIFY(connected.at(2).at(0).toBool());
    const qint64 second = localServer(client)->processId();
    QVERIFY(second != first);
    QVERIFY(processRuns(second));
    // The same options, the port included.
    QCOMPARE(commandLine(second), options);
    QTRY_COMPARE(ClientProbe::playerRow(game), (QStringList{"Ann", "Bot 1", "Bot 2"}));
    // The new game shows its maze, not the last game's results.
    QTRY_VERIFY(game->findChildren<ResultsScreen *>().size() == 1 && game->findChild<ResultsScreen *>()->isHidden());

    // The next game ends with the offer as well.
    QTRY_VERIFY_WITH_TIMEOUT(connected.count() == 4, 120000);
    QTRY_VERIFY(resultsButton(game, QStringLiteral("Play Again"))
                && resultsButton(game, QStringLiteral("Play Again"))->isVisible());
}

void TestClientNewGame::otherPlayersPlayAgainWhenTheHostDoes()
{
    // Another window's game, played by the test: a server on loopback,
    // found only on its own discovery port.
    const QString discovery = QString::number(freeUdpPort());
    const QStringList game{"--bind",   "127.0.0.1", "--maxplayers",     "3",      "--bots", "2",
                           "--rounds", "1",         "--discovery-port", discovery};
    ServerProcess first;
    QVERIFY(first.start(game));
    settings(client)->setValue(TestSettings::DiscoveryAddressesKey, QStringList{"127.0.0.1:" + discovery});
    auto *widget = client->findChild<MainWidget *>();
    QSignalSpy connected(widget, &MainWidget::connected);
    action(client, "C&onnect")->trigger();
    submit(connectDialog(client), QStringLiteral("127.0.0.1:%1").arg(first.port()));
    QTRY_COMPARE(connected.count(), 1);

    HunterSeeker seeker(widget);
    QTRY_VERIFY_WITH_TIMEOUT(connected.count() == 2, 120000);
    QVERIFY(first.waitForExit(10000));
    QPushButton *again = resultsButton(widget, QStringLiteral("Play Again"));
    QVERIFY(again && resultsButton(widget, QStringLiteral("Leave"))->isVisible());
    // No game to play again yet.
    QTest::qWait(2500);
    QVERIFY(again->isHidden());

    // The host plays again: the same game on the same port.
    ServerProcess second;
    second.run(QStringList{"--port", QString::number(first.port())} + game);
    QVERIFY(second.waitForLine(QStringLiteral("[Server] Waiting for clients"), 10000));
    QTRY_VERIFY_WITH_TIMEOUT(again->isVisible(), 6000);
    again->click();
    QTRY_COMPARE(connected.count(), 3);
    QVERIFY(connected.at(2).at(0).toBool());
    QVERIFY(second.waitForLineStartingWith(QStringLiteral("[Connect] New Player: color="), 5000));
    QVERIFY(catcher->boxes.isEmpty());
}

QTEST_MAIN(TestClientNewGame)
#include "tst_clientnewgame.moc"
