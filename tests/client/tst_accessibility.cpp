// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutdialog.h"
#include "audio/audiomanager.h"
#include "client.h"
#include "connectdialog.h"
#include "discoverybrowser.h"
#include "fixtures/fakeserver.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/testsettings.h"
#include "fixtures/windowprobe.h"
#include "howtoplaydialog.h"
#include "mainwidget/mainwidget.h"
#include "mainwidget/mazeview.h"
#include "newgamedialog.h"
#include "playernamefield.h"
#include "startpanel.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <enet/enet.h>

#include <functional>

using namespace WindowProbe;

namespace {
// What a screen reader announces for the widget. An input widget whose
// interface gives only what was typed or chosen in it has no name: that
// would announce the content, never what the field is for.
QString spokenName(QWidget *widget)
{
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    if (!face)
        return QString();
    const QString name = face->text(QAccessible::Name);
    return name == face->text(QAccessible::Value) ? QString() : name;
}

// A label that shows a picture and no text: nothing for a reader to say.
bool isPicture(const QWidget *widget)
{
    const auto *label = qobject_cast<const QLabel *>(widget);
    return label && label->text().isEmpty() && !label->pixmap(Qt::ReturnByValue).isNull();
}

// Every widget of window that a screen reader meets (one that takes the
// keyboard focus, or a picture) and that has no name, as "class objectName".
QStringList unnamedWidgets(QWidget *window)
{
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    QStringList unnamed;
    for (QWidget *widget : qAsConst(widgets)) {
        if (!widget->isVisibleTo(window))
            continue;
        // A proxy hands its focus on to a widget the walk meets anyway.
        const bool focusable = widget->focusPolicy() != Qt::NoFocus && !widget->focusProxy();
        if (!focusable && !isPicture(widget))
            continue;
        if (spokenName(widget).isEmpty())
            unnamed << QStringLiteral("%1 %2").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                   widget->objectName());
    }
    return unnamed;
}

// A key as a player presses it: to whatever widget has the focus.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focused = QApplication::focusWidget();
    QVERIFY2(focused, "no widget has the focus");
    QTest::keyClick(focused, static_cast<Qt::Key>(key), modifiers);
}

void type(const QString &text)
{
    QWidget *focused = QApplication::focusWidget();
    QVERIFY2(focused, "no widget has the focus");
    QTest::keyClicks(focused, text);
}

// Shown and active, so that keys reach its focus widget.
bool activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    // The window manager's idea: a dialog counts as active with its parent.
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

FoundGame foundGame(quint16 port)
{
    FoundGame game;
    game.address = QHostAddress::LocalHost;
    game.answer.set_game_port(port);
    game.answer.set_seats(3);
    game.answer.set_humans(1);
    game.answer.set_bots(1);
    return game;
}

using DialogMaker = std::function<QDialog *(Client *)>;
}
Q_DECLARE_METATYPE(DialogMaker)

// What a player who cannot see the screen, or cannot use a mouse, meets:
// a name on everything that takes the focus, descriptions that say what
// the pictures show, and dialogs that work with the keys alone.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyWidgetIsNamed_data();
    void everyWidgetIsNamed();
    void escapeClosesEveryDialog_data();
    void escapeClosesEveryDialog();
    void gameJoinedWithKeysAlone();
    void gameChosenFromTheListWithKeys();
    void newGameChosenWithKeysAlone();

private:
    void addDialogRows();

    QTemporaryDir *settingsDir = nullptr;
    MessageBoxCatcher *catcher = nullptr;
    FakeServer *server = nullptr;
    Client *client = nullptr;
};

void TestAccessibility::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(QStringLiteral("Chompo Client"));
    AudioManager::instance();
}

void TestAccessibility::init()
{
    settingsDir = new QTemporaryDir;
    QVERIFY(settingsDir->isValid());
    TestSettings::use(settingsDir->path());
    catcher = new MessageBoxCatcher(this);
    server = new FakeServer(this);
    server->setInit(FakeServer::init(1, 3));
    QVERIFY(server->open());
    client = new Client;
}

void TestAccessibility::cleanup()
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

// Every dialog of the window as the menu or the start panel opens it; the
// first time, those that start a game ask for the name too.
void TestAccessibility::addDialogRows()
{
    QTest::addColumn<DialogMaker>("open");
    const auto opened = [](const QString &text) {
        return [text](Client *window) {
            action(window, text)->trigger();
            return window->findChildren<QDialog *>().value(0);
        };
    };
    QTest::newRow("connect") << DialogMaker([](Client *window) {
        ConnectDialog *dialog = openConnectDialog(window);
        // With a game in the list, which takes the focus too.
        dialog->showGames({foundGame(7321)});
        return dialog;
    });
    QTest::newRow("connect, internet") << DialogMaker([](Client *window) {
        ConnectDialog *dialog = openConnectDialog(window);
        dialog->findChild<QTabWidget *>()->setCurrentIndex(1);
        return dialog;
    });
    QTest::newRow("new game") << DialogMaker(opened(QStringLiteral("&New Game…")));
    QTest::newRow("player name") << DialogMaker(opened(QStringLiteral("Player &Name…")));
    QTest::newRow("how to play") << DialogMaker(opened(QStringLiteral("How to &Play")));
    QTest::newRow("about") << DialogMaker(opened(QStringLiteral("Ab&out")));
}

void TestAccessibility::everyWidgetIsNamed_data()
{
    addDialogRows();
    QTest::newRow("start panel") << DialogMaker();
}

void TestAccessibility::everyWidgetIsNamed()
{
    QFETCH(DialogMaker, open);
    QVERIFY(activate(client));
    QWidget *window = client;
    if (open) {
        QDialog *dialog = open(client);
        QVERIFY(dialog);
        QVERIFY(activate(dialog));
        window = dialog;
    }
    QCOMPARE(unnamedWidgets(window), QStringList());
}

void TestAccessibility::escapeClosesEveryDialog_data()
{
    addDialogRows();
}

void TestAccessibility::escapeClosesEveryDialog()
{
    QFETCH(DialogMaker, open);
    QVERIFY(activate(client));
    QPointer<QDialog> dialog = open(client);
    QVERIFY(dialog);
    QVERIFY(activate(dialog));
    press(Qt::Key_Escape);
    QVERIFY(!dialog || !dialog->isVisible());
    QVERIFY(!dialog || dialog->result() == QDialog::Rejected);
    QVERIFY(!client->findChild<MainWidget *>()->isVisible());
}

// From the start panel to a game, with the keys a player presses: the
// panel's button, the address, the name, Enter. The game on screen then
// names every seat's points.
void TestAccessibility::gameJoinedWithKeysAlone()
{
    QVERIFY(activate(client));
    auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
    QVERIFY(focused);
    QCOMPARE(focused->text(), QStringLiteral("New Game…"));
    press(Qt::Key_Tab);
    focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
    QVERIFY(focused);
    QCOMPARE(focused->text(), QStringLiteral("Connect…"));
    press(Qt::Key_Space);
    ConnectDialog *dialog = connectDialog(client);
    QVERIFY(dialog);
    QVERIFY(activate(dialog));

    QCOMPARE(QApplication::focusWidget(), serverBox(dialog));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("127.0.0.1:%1").arg(server->port()));
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog->findChild<PlayerNameField *>());
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("Anna"));
    press(Qt::Key_Return);

    QTRY_VERIFY(isConnected(client));
    QTRY_COMPARE(server->names(), QStringList{QStringLiteral("Anna")});
    QVERIFY(!dialog->isVisible());
    QCOMPARE(catcher->boxes, QStringList());

    ProtoBuf::MapUpdate update = FakeServer::update({10, 0, 120}, {30, 450, 120});
    for (const char *name : {"Anna", "Bot 1", "Bert"})
        update.add_names(name);
    server->send(FakeServer::encode(update));
    auto *game = client->findChild<MainWidget *>();
    const QString summary = QStringLiteral(
        "Anna (you), red: 10 points this round, 30 in the game. Bot 1, blue: 0 points this round, 450 in the "
        "game. Bert, green: 120 points this round, 120 in the game.");
    QTRY_COMPARE(game->accessibleDescription(), summary);
    QCOMPARE(game->findChild<MazeView *>()->accessibleDescription(), summary);
    QGroupBox *bert = game->findChild<QGroupBox *>(QStringLiteral("actor3"));
    QCOMPARE(bert->accessibleDescription(), QStringLiteral("120 points this round, 120 in the game"));
    QCOMPARE(unnamedWidgets(client), QStringList());
}

// The address, then the name, then the lists, whose game Enter joins.
// Passing through the list keeps the address typed.
void TestAccessibility::gameChosenFromTheListWithKeys()
{
    ConnectDialog dialog({QStringLiteral("old:7321")});
    dialog.askName(QStringLiteral("user"));
    dialog.showGames({foundGame(7400), foundGame(7500)});
    QSignalSpy submitted(&dialog, &ConnectDialog::submitted);
    QVERIFY(activate(&dialog));

    QCOMPARE(QApplication::focusWidget(), serverBox(&dialog));
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.findChild<PlayerNameField *>());
    // The tabs of the lists, then the list shown.
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.findChild<QTabBar *>());
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog.findChild<QTreeWidget *>());
    QCOMPARE(dialog.serverText(), QStringLiteral("old:7321"));
    press(Qt::Key_Down);
    QCOMPARE(dialog.serverText(), QStringLiteral("127.0.0.1:7500"));
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    QCOMPARE(submitted.count(), 1);
    QCOMPARE(dialog.serverText(), QStringLiteral("127.0.0.1:7400"));
    // Then OK and Cancel, and round to the address again.
    press(Qt::Key_Tab);
    QCOMPARE(qobject_cast<QPushButton *>(QApplication::focusWidget())->text(), QStringLiteral("OK"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), serverBox(&dialog));
}

// Every choice of the dialog made with keys, Enter starting the game.
void TestAccessibility::newGameChosenWithKeysAlone()
{
    GameOptions options;
    options.seats = 3;
    options.bots = 2;
    options.rounds = 3;
    options.coloredBlocks = true;
    // Shared, so that the bots are the player's to choose.
    options.shared = true;
    NewGameDialog dialog(options);
    dialog.askName(QStringLiteral("user"));
    QSignalSpy submitted(&dialog, &NewGameDialog::submitted);
    QVERIFY(activate(&dialog));

    // The name comes first, as on screen.
    QCOMPARE(QApplication::focusWidget(), dialog.findChild<PlayerNameField *>());
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("Bert"));
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Seats"));
    press(Qt::Key_Down);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Players on this computer"));
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Bots"));
    press(Qt::Key_Up);
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("Rounds"));
    press(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("0"));
    press(Qt::Key_Tab);
    press(Qt::Key_Space);
    press(Qt::Key_Tab);
    press(Qt::Key_Space);
    press(Qt::Key_Return);

    QCOMPARE(submitted.count(), 1);
    QCOMPARE(dialog.playerName(), QStringLiteral("Bert"));
    const GameOptions chosen = dialog.options();
    QCOMPARE(chosen.seats, 4);
    QCOMPARE(chosen.bots, 3);
    QCOMPARE(chosen.rounds, 0);
    QVERIFY(!chosen.coloredBlocks);
    QVERIFY(!chosen.shared);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
