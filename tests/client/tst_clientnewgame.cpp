// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "client.h"
#include "fixtures/clientprobe.h"
#include "fixtures/fakeserver.h"
#include "fixtures/hunterseeker.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/newgameprobe.h"
#include "fixtures/testsettings.h"
#include "fixtures/windowprobe.h"
#include "mainwidget/mainwidget.h"
#include "model/actor.h"

#include <QProcess>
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
    void serverEndsWithTheGame_data();
    void serverEndsWithTheGame();
    void serverEndsWhenTheClientIsKilled();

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
    int best = 0;
    for (int seat = 1; seat < 3; ++seat) {
        if (ClientProbe::score(game, seat, 1).toUInt() > ClientProbe::score(game, best, 1).toUInt())
            best = seat;
    }
    QCOMPARE(ClientProbe::overlayText(game).trimmed(),
             best == 0 ? QStringLiteral("You won!") : QStringLiteral("%1 won!").arg(names.at(best)));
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

QTEST_MAIN(TestClientNewGame)
#include "tst_clientnewgame.moc"
