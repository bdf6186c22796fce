// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutdialog.h"
#include "audio/audiomanager.h"
#include "client.h"
#include "fixtures/clientprobe.h"
#include "fixtures/fakeserver.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/testsettings.h"
#include "fixtures/windowprobe.h"
#include "howtoplaydialog.h"
#include "mainwidget/mainwidget.h"
#include "mainwidget/mazeview.h"
#include "model/color.h"
#include "model/gamerandom.h"
#include "model/map.h"
#include "net/mapcodec.h"
#include "newgamedialog.h"
#include "playernamefield.h"
#include "startpanel.h"

#include <QGraphicsView>
#include <QGroupBox>
#include <QInputDialog>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <enet/enet.h>

using namespace WindowProbe;

namespace {
// Stands for the fake server's address in a table: its port is known only
// once it listens.
const QString FakeAddress = QStringLiteral("{fake server}");
const QString SyntaxError = QStringLiteral("Invalid Syntax.\nUse: <address>:<port>");
const QString PortError = QStringLiteral("Invalid port number. Must be between 1 and 65535");

QPushButton *startPanelButton(QMainWindow *window, int index)
{
    return window->findChild<StartPanel *>()->findChildren<QPushButton *>().at(index);
}

QStringList servers(int first, int last)
{
    QStringList list;
    for (int i = first; i <= last; ++i)
        list.append(QStringLiteral("old%1:7321").arg(i));
    return list;
}
}

// The main window with audio that does not work (no plug-in beside the suite).
class TestClientWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStart();
    void badAddressKeepsDialogOpen_data();
    void badAddressKeepsDialogOpen();
    void acceptedAddressIsRemembered_data();
    void acceptedAddressIsRemembered();
    void addressWithTwoColons();
    void offeredServerComesFirstOnce();
    void menuFollowsConnection();
    void serverEndingTheGameKeepsItShown();
    void titleSaysWhenWatching();
    void aboutAndConnectDialogReplaceEachOther();
    void soundStaysOffWithoutAudio();
    void startPanelUntilAGameIsOn();
    void fittingScale_data();
    void fittingScale();
    void mazeScalesWithTheWindow();
    void geometryIsRemembered();
    void keysAndHowToPlay();
    void missingServerGivesAMessageBox();
    void nameIsAskedOnce();

private:
    Client *createClient(const QString &offered = QString());
    QString fakeAddress() const;
    void seed(const QString &key, const QVariant &value);

    QTemporaryDir *settingsDir = nullptr;
    MessageBoxCatcher *catcher = nullptr;
    FakeServer *server = nullptr;
    Client *client = nullptr;
};

void TestClientWindow::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(QStringLiteral("Chompo Client"));
    AudioManager::instance();
    QVERIFY(!AudioManager::isWorking());
}

void TestClientWindow::init()
{
    settingsDir = new QTemporaryDir;
    QVERIFY(settingsDir->isValid());
    TestSettings::use(settingsDir->path());
    catcher = new MessageBoxCatcher(this);
    server = new FakeServer(this);
    server->setInit(FakeServer::init(1, 3));
    QVERIFY(server->open());
}

void TestClientWindow::cleanup()
{
    delete client;
    client = nullptr;
    delete server;
    server = nullptr;
    delete catcher;
    catcher = nullptr;
    delete settingsDir;
    settingsDir = nullptr;
}

Client *TestClientWindow::createClient(const QString &offered)
{
    client = new Client(offered);
    client->show();
    return client;
}

QString TestClientWindow::fakeAddress() const
{
    return QStringLiteral("127.0.0.1:%1").arg(server->port());
}

void TestClientWindow::seed(const QString &key, const QVariant &value)
{
    QSettings stored;
    stored.setValue(key, value);
}

void TestClientWindow::firstStart()
{
    createClient();

    // A new window shows its start panel; the dialog opens when asked.
    QVERIFY(!connectDialog(client));
    ConnectDialog *dialog = openConnectDialog(client);
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Connect"));
    QComboBox *box = serverBox(dialog);
    QVERIFY(box->isEditable());
    QCOMPARE(box->count(), 1);
    QCOMPARE(box->currentText(), QStringLiteral("127.0.0.1:7321"));

    QVERIFY(action(client, "C&onnect")->isEnabled());
    QVERIFY(!action(client, "Di&sconnect")->isEnabled());
    QVERIFY(action(client, "E&xit"));
    QVERIFY(client->menuBar()->actions().contains(action(client, "Ab&out")));
    QCOMPARE(soundLabel(client)->size(), QSize(20, 16));
    QCOMPARE(soundLabel(client)->toolTip(), QStringLiteral("Toggle Sound"));

    // Nothing is stored before an address is accepted; the suite seeded the rest.
    QCOMPARE(settings(client)->allKeys(), QStringList{TestSettings::DiscoveryAddressesKey});
}

void TestClientWindow::badAddressKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    QTest::newRow("host without port") << "localhost" << PortError;
    QTest::newRow("port without host") << "7321" << SyntaxError;
    QTest::newRow("port 0") << "127.0.0.1:0" << PortError;
    QTest::newRow("port 65536") << "127.0.0.1:65536" << PortError;
    QTest::newRow("empty port") << "127.0.0.1:" << PortError;
    QTest::newRow("port not a number") << "127.0.0.1:abc" << PortError;
}

void TestClientWindow::badAddressKeepsDialogOpen()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    createClient();
    ConnectDialog *dialog = openConnectDialog(client);

    QSignalSpy connected(client->findChild<MainWidget *>(), &MainWidget::connected);
    submit(dialog, text);
    QCOMPARE(catcher->boxes, QStringList{QStringLiteral("Error|%1|critical").arg(error)});
    QVERIFY(dialog->isVisible());
    QCOMPARE(serverBox(dialog)->currentText(), text);
    QVERIFY(!settings(client)->contains("srvlist"));
    QCOMPARE(connected.count(), 0);
}

void TestClientWindow::acceptedAddressIsRemembered_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no history yet") << QStringList() << QStringList{FakeAddress};
    QTest::newRow("known address moves to the front")
        << QStringList{"a:1", FakeAddress, "b:2"} << QStringList{FakeAddress, "a:1", "b:2"};
    QTest::newRow("20 addresses keep the oldest")
        << servers(1, 20) << QStringList{FakeAddress} + servers(1, 18) + servers(20, 20);
}

void TestClientWindow::acceptedAddressIsRemembered()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, expected);
    stored.replaceInStrings(FakeAddress, fakeAddress());
    expected.replaceInStrings(FakeAddress, fakeAddress());
    if (!stored.isEmpty())
        seed("srvlist", stored);
    createClient();
    ConnectDialog *dialog = openConnectDialog(client);
    if (!stored.isEmpty())
        QCOMPARE(serverBox(dialog)->count(), stored.size());

    submit(dialog, fakeAddress());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(settings(client)->value("srvlist").toStringList(), expected);
    QTRY_VERIFY(isConnected(client));
    QVERIFY(catcher->boxes.isEmpty());
    QVERIFY(server->hasClient());

    // The next dialog offers the history in that order.
    action(client, "Di&sconnect")->trigger();
    action(client, "C&onnect")->trigger();
    QComboBox *box = serverBox(connectDialog(client));
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered.append(box->itemText(i));
    QCOMPARE(offered, expected);
}

void TestClientWindow::addressWithTwoColons()
{
    createClient();
    const QString text = QStringLiteral("127.0.0.1:%1:%1").arg(server->port());
    submit(openConnectDialog(client), text);

    // Everything before the last colon is the address: no such host.
    QTRY_COMPARE_WITH_TIMEOUT(catcher->boxes, QStringList{"Error|Failed to connect to server|critical"}, 8000);
    QCOMPARE(settings(client)->value("srvlist").toStringList(), QStringList{text});
    QVERIFY(!server->hasClient());
}

void TestClientWindow::offeredServerComesFirstOnce()
{
    seed("srvlist", QStringList{"a:1", "b:2"});
    createClient(fakeAddress());
    QComboBox *box = serverBox(connectDialog(client));
    QCOMPARE(box->currentText(), fakeAddress());
    QCOMPARE(box->count(), 3);
    QCOMPARE(settings(client)->value("srvlist").toStringList(), (QStringList{"a:1", "b:2"}));

    action(client, "C&onnect")->trigger();
    QCOMPARE(serverBox(connectDialog(client))->currentText(), QStringLiteral("a:1"));
}

void TestClientWindow::menuFollowsConnection()
{
    createClient();
    QAction *connectAction = action(client, "C&onnect");
    QAction *disconnectAction = action(client, "Di&sconnect");
    MainWidget *game = client->findChild<MainWidget *>();

    submit(openConnectDialog(client), fakeAddress());
    QTRY_VERIFY(!connectAction->isEnabled());
    QVERIFY(disconnectAction->isEnabled());
    QCOMPARE(game->findChildren<QGroupBox *>().size(), 3);

    disconnectAction->trigger();
    QVERIFY(connectAction->isEnabled());
    QVERIFY(!disconnectAction->isEnabled());
    QTRY_VERIFY(!server->hasClient());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(game->findChildren<QGroupBox *>().isEmpty());
    QVERIFY(game->findChildren<QGraphicsView *>().isEmpty());
    QVERIFY(catcher->boxes.isEmpty());
}

void TestClientWindow::serverEndingTheGameKeepsItShown()
{
    createClient();
    MainWidget *game = client->findChild<MainWidget *>();
    submit(openConnectDialog(client), fakeAddress());
    QTRY_VERIFY(isConnected(client));

    server->disconnectClient();
    QTRY_VERIFY(action(client, "C&onnect")->isEnabled());
    QVERIFY(!action(client, "Di&sconnect")->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(game->findChildren<QGroupBox *>().size(), 3);
    QCOMPARE(ClientProbe::endText(game), QStringLiteral("You won!"));
}

void TestClientWindow::titleSaysWhenWatching()
{
    ProtoBuf::Init spectator;
    spectator.set_color(0);
    spectator.set_maxplayers(3);
    spectator.set_spectator(true);
    server->setInit(FakeServer::encode(spectator));
    createClient();
    const QString name = QCoreApplication::applicationName();
    submit(openConnectDialog(client), fakeAddress());
    QTRY_COMPARE(client->windowTitle(), name + QStringLiteral(" - Watching"));

    // Seated in the next game: the title is plain again.
    server->setInit(FakeServer::init(2, 3));
    client->findChild<MainWidget *>()->doConnect(QStringLiteral("127.0.0.1"), server->port());
    QTRY_COMPARE(client->windowTitle(), name);
    QVERIFY(catcher->boxes.isEmpty());
}

void TestClientWindow::aboutAndConnectDialogReplaceEachOther()
{
    createClient();
    QPointer<ConnectDialog> connecting = openConnectDialog(client);
    QVERIFY(connecting);

    action(client, "Ab&out")->trigger();
    QVERIFY(!connecting);
    QPointer<AboutDialog> about = client->findChild<AboutDialog *>();
    QVERIFY(about && about->isVisible());
    QVERIFY(!about->isModal());
    QCOMPARE(about->windowTitle(), QStringLiteral("About Chompo"));
    QVERIFY(!(about->windowFlags() & Qt::WindowContextHelpButtonHint));

    const QString text = about->findChild<QLabel *>()->text();
    QVERIFY(
        text.startsWith(QStringLiteral("<h3>Multiplayer Chompo <img src=\":/actor1icon\"/><img src=\":/actor2icon\"/>"
                                       "<img src=\":/actor3icon\"/><img src=\":/actor4icon\"/></h3>")));
    QVERIFY(text.endsWith(QStringLiteral("Developed using Qt %1 (%2 bit)<br/>")
                              .arg(QStringLiteral(QT_VERSION_STR))
                              .arg(QSysInfo::WordSize)));
    QVERIFY(text.contains(QStringLiteral(QT_VERSION_STR)));
    QVERIFY(text.contains(QStringLiteral("GNU General Public License, version 3")));

    action(client, "Ab&out")->trigger();
    QVERIFY(!about);
    about = client->findChild<AboutDialog *>();
    QVERIFY(about);

    action(client, "C&onnect")->trigger();
    QVERIFY(!about);
    QVERIFY(connectDialog(client)->isVisible());
}

void TestClientWindow::soundStaysOffWithoutAudio()
{
    seed("muted", false);
    seed("ambientMuted", false);
    createClient();

    QAction *sound = action(client, "&Sound");
    QAction *ambient = action(client, "&Ambient Sound");
    QVERIFY(sound->isCheckable() && !sound->isChecked() && !sound->isEnabled());
    QVERIFY(ambient->isCheckable() && !ambient->isChecked() && !ambient->isEnabled());
    QCOMPARE(sound->toolTip(), QStringLiteral("Toggle Sound"));
    QCOMPARE(ambient->toolTip(), QStringLiteral("Toggle Ambient Sound"));
    QCOMPARE(soundInk(client, false), menuText(client, false));

    QTest::mouseClick(soundLabel(client), Qt::LeftButton);
    QCOMPARE(soundInk(client, false), menuText(client, false));
    QVERIFY(AudioManager::instance()->isMuted());

    // The stored choice waits for a machine where sound works.
    QCOMPARE(settings(client)->value("muted").toBool(), false);
    QCOMPARE(settings(client)->value("ambientMuted").toBool(), false);
    QCOMPARE(settings(client)->allKeys().size(), 3);
}

void TestClientWindow::startPanelUntilAGameIsOn()
{
    createClient();
    auto *pages = qobject_cast<QStackedWidget *>(client->centralWidget());
    QVERIFY(pages);
    QVERIFY(qobject_cast<StartPanel *>(pages->currentWidget()));
    QStringList buttons;
    // "Rejoin your seat" shows only while a server holds a seat.
    for (QPushButton *button : pages->currentWidget()->findChildren<QPushButton *>()) {
        if (button->isVisibleTo(pages))
            buttons << button->text();
    }
    QCOMPARE(buttons, (QStringList{QStringLiteral("New Game…"), QStringLiteral("Connect…")}));

    QVERIFY(!connectDialog(client));
    client->grab().save(QStringLiteral("start-panel.png"));
    startPanelButton(client, 1)->click();
    submit(connectDialog(client), fakeAddress());
    QTRY_VERIFY(qobject_cast<MainWidget *>(pages->currentWidget()));

    // A game the server ended stays; leaving it brings the panel back.
    server->disconnectClient();
    QTRY_VERIFY(action(client, "C&onnect")->isEnabled());
    QVERIFY(qobject_cast<MainWidget *>(pages->currentWidget()));
    submit((action(client, "C&onnect")->trigger(), connectDialog(client)), fakeAddress());
    QTRY_VERIFY(isConnected(client));
    action(client, "Di&sconnect")->trigger();
    QVERIFY(qobject_cast<StartPanel *>(pages->currentWidget()));
}

void TestClientWindow::fittingScale_data()
{
    QTest::addColumn<QSizeF>("room");
    QTest::addColumn<qreal>("scale");

    // The maze is 560 x 272.
    QTest::newRow("its own size") << QSizeF(560, 272) << 1.0;
    QTest::newRow("a little more room keeps whole pixels") << QSizeF(600, 300) << 1.0;
    QTest::newRow("height limits") << QSizeF(2000, 544) << 2.0;
    QTest::newRow("far from a whole scale") << QSizeF(924, 1000) << 1.65;
    QTest::newRow("just above a whole scale") << QSizeF(1200, 600) << 2.0;
    QTest::newRow("smaller than the maze") << QSizeF(280, 272) << 0.5;
    QTest::newRow("no room") << QSizeF(0, 0) << 1.0;
}

void TestClientWindow::fittingScale()
{
    QFETCH(QSizeF, room);
    QFETCH(qreal, scale);
    QCOMPARE(MazeView::fittingScale(QSizeF(560, 272), room), scale);
}

void TestClientWindow::mazeScalesWithTheWindow()
{
    createClient();
    submit(openConnectDialog(client), fakeAddress());
    QTRY_VERIFY(isConnected(client));
    ProtoBuf::MapUpdate update = FakeServer::update({0, 0, 0}, {0, 0, 0}, {1, 2, 4, 1});
    Map map = Map::defaultMaze();
    GameRandom random(1);
    placeActors(map, 3, playerColors, random);
    fillEmptyCells(map, Cell::Point);
    writeMapToUpdate(map, update);
    server->send(FakeServer::encode(update));
    auto *view = client->findChild<MazeView *>();
    QVERIFY(view);
    QTRY_VERIFY(ClientProbe::overlayText(client).contains(QStringLiteral("Your Chompo")));

    qreal lastScale = 0;
    for (const QSize &size : {QSize(640, 420), QSize(1500, 900)}) {
        client->resize(size);
        QTRY_COMPARE(client->size(), size);
        QCoreApplication::processEvents();
        const QRect maze = view->mapFromScene(view->sceneRect()).boundingRect();
        QVERIFY2(view->viewport()->rect().adjusted(-1, -1, 1, 1).contains(maze),
                 qPrintable(QStringLiteral("%1 %2").arg(maze.width()).arg(maze.height())));
        QVERIFY(qAbs(maze.width() * 272.0 / maze.height() - 560) < 5);
        const qreal scale = view->transform().m11();
        QVERIFY(scale > lastScale);
        lastScale = scale;
        // The screenshots are kept for a look at the window.
        client->grab().save(QStringLiteral("window-%1x%2.png").arg(size.width()).arg(size.height()));
    }
    QVERIFY(lastScale >= 2);
}

void TestClientWindow::geometryIsRemembered()
{
    createClient();
    client->setGeometry(QRect(40, 50, 900, 600));
    client->close();
    delete client;
    client = nullptr;

    createClient();
    QCOMPARE(client->size(), QSize(900, 600));

    // F11 toggles full screen; the menu follows the window either way.
    QAction *fullScreen = action(client, "&Full Screen");
    QCOMPARE(fullScreen->shortcut(), QKeySequence(Qt::Key_F11));
    fullScreen->trigger();
    QTRY_VERIFY(client->isFullScreen());
    client->showNormal();
    QTRY_VERIFY(!fullScreen->isChecked());
}

void TestClientWindow::keysAndHowToPlay()
{
    createClient();
    client->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(client));
    QCOMPARE(action(client, "E&xit")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

    // F1: How to Play, with the game's own pictures three times enlarged.
    QTest::keyClick(client, Qt::Key_F1);
    auto *help = client->findChild<HowToPlayDialog *>();
    QVERIFY(help && help->isVisible());
    QVERIFY(!help->isModal());
    QCOMPARE(help->windowTitle(), QStringLiteral("How to Play"));
    QTextDocument *page = help->findChild<QTextBrowser *>()->document();
    const QString text = page->toPlainText();
    for (const char *topic : {"The food chain", "Points and bonus points", "Coloured blocks", "Keys", "Esc"})
        QVERIFY2(text.contains(QLatin1String(topic)), topic);
    const QString html = page->toHtml();
    QCOMPARE(HowToPlayDialog::pictureNames().size(), 14);
    for (const QString &name : HowToPlayDialog::pictureNames()) {
        QVERIFY2(html.contains(QStringLiteral("src=\"%1\"").arg(name)), qPrintable(name));
        const QImage picture = page->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
        QVERIFY2(picture.width() == 48 && picture.height() == 48, qPrintable(name));
    }
    const QImage figure = page->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("figure1"))).value<QImage>();
    const QImage frame = QImage(QStringLiteral(":/actor1")).copy(22, 42, 16, 16);
    QCOMPARE(figure.convertToFormat(QImage::Format_ARGB32).pixel(47, 47),
             frame.convertToFormat(QImage::Format_ARGB32).pixel(15, 15));
    QCOMPARE(figure.convertToFormat(QImage::Format_ARGB32).pixel(24, 30),
             frame.convertToFormat(QImage::Format_ARGB32).pixel(8, 10));
    help->grab().save(QStringLiteral("how-to-play.png"));
    help->close();
    client->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(client));

    // Esc leaves full screen, and outside it is nobody's shortcut.
    QAction *leave = action(client, "Leave Full Screen");
    QVERIFY(!leave->isEnabled());
    QTest::keyClick(client, Qt::Key_F11);
    QTRY_VERIFY(client->isFullScreen());
    QVERIFY(leave->isEnabled());
    QTest::keyClick(client, Qt::Key_Escape);
    QTRY_VERIFY(!client->isFullScreen());
    QVERIFY(!action(client, "&Full Screen")->isChecked());
    QVERIFY(!leave->isEnabled());

    // Ctrl+N: the New Game dialog.
    QTest::keyClick(client, Qt::Key_N, Qt::ControlModifier);
    auto *newGame = client->findChild<NewGameDialog *>();
    QVERIFY(newGame && newGame->isVisible());
}

void TestClientWindow::missingServerGivesAMessageBox()
{
    // No server program lies beside this suite.
    createClient();
    startPanelButton(client, 0)->click();
    auto *dialog = client->findChild<NewGameDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    dialog->grab().save(QStringLiteral("new-game.png"));
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/server");
    QCOMPARE(catcher->boxes,
             QStringList{QStringLiteral("Error|The server program %1 is missing.|critical").arg(program)});
    QVERIFY(!server->hasClient());
}

void TestClientWindow::nameIsAskedOnce()
{
    createClient();
    auto *field = openConnectDialog(client)->findChild<PlayerNameField *>();
    QVERIFY(field);
    QVERIFY(!field->text().isEmpty());
    QCOMPARE(field->maxLength(), 16);
    field->setText(QStringLiteral(" Zoë "));
    submit(connectDialog(client), fakeAddress());
    QCOMPARE(settings(client)->value("playerName").toString(), QStringLiteral("Zoë"));
    QTRY_COMPARE(server->names(), QStringList{QStringLiteral("Zoë")});

    action(client, "Di&sconnect")->trigger();
    action(client, "C&onnect")->trigger();
    QVERIFY(!connectDialog(client)->findChild<PlayerNameField *>());
    action(client, "&New Game…")->trigger();
    QVERIFY(!client->findChild<NewGameDialog *>()->findChild<PlayerNameField *>());

    // File, Player Name changes it.
    action(client, "Player &Name…")->trigger();
    auto *nameDialog = client->findChild<QInputDialog *>();
    QVERIFY(nameDialog && nameDialog->isVisible());
    QCOMPARE(nameDialog->textValue(), QStringLiteral("Zoë"));
    nameDialog->setTextValue(QStringLiteral("Ann"));
    nameDialog->accept();
    QCOMPARE(settings(client)->value("playerName").toString(), QStringLiteral("Ann"));
}

QTEST_MAIN(TestClientWindow)
#include "tst_clientwindow.moc"
