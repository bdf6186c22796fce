// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "fixtures/clientprobe.h"
#include "fixtures/fakeserver.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/serverprocess.h"
#include "fixtures/steering.h"
#include "mainwidget/gamepadsteering.h"
#include "mainwidget/mainwidget.h"
#include "model/actor.h"
#include "model/block.h"
#include "model/map.h"
#include "roundguide/figurecue.h"
#include "roundguide/foodchainbar.h"

#include <QGamepad>
#include <QLabel>
#include <QtTest>

#include <enet/enet.h>

#include <csignal>

using namespace ClientProbe;

namespace {
// The keys of one player at the keyboard: left, right, up, down.
using KeySet = std::array<Qt::Key, 4>;
const KeySet Arrows{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
const KeySet Wasd{Qt::Key_A, Qt::Key_D, Qt::Key_W, Qt::Key_S};

// The cell of the figure of a colour, (-1, -1) while it is not in the maze.
QPoint cellOf(QWidget *widget, Color color)
{
    SceneHolder *holder = scene(widget);
    if (!holder)
        return QPoint(-1, -1);
    const QList<QGraphicsItem *> items = holder->items();
    for (QGraphicsItem *item : items) {
        const Actor *actor = qgraphicsitem_cast<Actor *>(item);
        if (actor && actor->color() == color)
            return SceneHolder::posToCell(qRound(item->x()), qRound(item->y()));
    }
    return QPoint(-1, -1);
}

QStringList chainTexts(QWidget *widget)
{
    QStringList texts;
    auto *bar = widget->findChild<FoodChainBar *>();
    if (!bar)
        return texts;
    const QList<QLabel *> labels = bar->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

// The figures outlined as the ones played at this computer.
QList<Color> ownCues(QWidget *widget)
{
    QList<Color> colors;
    const QList<QGraphicsItem *> items = scene(widget)->items();
    for (QGraphicsItem *item : items) {
        if (item->type() != FigureCue::Type)
            continue;
        const auto *cue = static_cast<const FigureCue *>(item);
        if (cue->kind() == FigureCue::Kind::Own && cue->parentItem()->type() == Actor::Type)
            colors.append(static_cast<const Actor *>(cue->parentItem())->color());
    }
    std::sort(colors.begin(), colors.end());
    return colors;
}

// Steers the figure of one colour with one key set along the shortest way
// to the figure of another, the way a player at the keyboard would.
class Seeker : public QObject
{
public:
    Seeker(QWidget *steered, Color own, Color target, const KeySet &keySet)
        : widget(steered)
        , color(own)
        , goal(target)
        , keys(keySet)
    {
        startTimer(125);
    }
    ~Seeker() override
    {
        if (heldKey)
            QTest::keyRelease(widget, heldKey);
    }

protected:
    void timerEvent(QTimerEvent *) override
    {
        const Qt::Key key = nextKey();
        if (key == heldKey)
            return;
        if (heldKey)
            QTest::keyRelease(widget, heldKey);
        heldKey = key;
        if (key)
            QTest::keyPress(widget, key);
    }

private:
    Qt::Key nextKey() const
    {
        SceneHolder *holder = scene(widget);
        if (!holder)
            return Qt::Key(0);
        bool wall[MapWidth][MapHeight] = {};
        const QList<QGraphicsItem *> items = holder->items();
        for (QGraphicsItem *item : items) {
            const QPoint cell = SceneHolder::posToCell(qRound(item->x()), qRound(item->y()));
            const Block *block = qgraphicsitem_cast<Block *>(item);
            if (block && block->color() == Color::None && cell.x() < MapWidth && cell.y() < MapHeight)
                wall[cell.x()][cell.y()] = true;
        }
        const QPoint from = cellOf(widget, color);
        const QPoint to = cellOf(widget, goal);
        if (from.x() < 0 || to.x() < 0)
            return Qt::Key(0);
        switch (firstStepTowards(from, to, [&wall](const QPoint &cell) { return wall[cell.x()][cell.y()]; })) {
        case Direction::Left:
            return keys[0];
        case Direction::Right:
            return keys[1];
        case Direction::Up:
            return keys[2];
        case Direction::Down:
            return keys[3];
        default:
            return Qt::Key(0);
        }
    }

    QWidget *widget;
    Color color;
    Color goal;
    KeySet keys;
    Qt::Key heldKey = Qt::Key(0);
};
}

// Two players at one computer, each with its own connection, seat, name
// and keys, and the gamepads that steer as the keys do.
class TestLocalPair : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pairPlaysAWholeGame();
    void pairRejoinsEachItsOwnSeat();
    void gamepadPointsInADirection_data();
    void gamepadPointsInADirection();
    void gamepadsSteerTheirPlayers();

private:
    // Seats the pair on a real server of three seats and waits for play.
    void seatPair(ServerProcess &server, const QStringList &arguments);

    MessageBoxCatcher *catcher = nullptr;
    MainWidget *widget = nullptr;
};

void TestLocalPair::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    AudioManager::instance();
}

void TestLocalPair::init()
{
    catcher = new MessageBoxCatcher(this);
    widget = new MainWidget;
    widget->resize(900, 700);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
}

void TestLocalPair::cleanup()
{
    delete widget;
    widget = nullptr;
    delete catcher;
    catcher = nullptr;
}

void TestLocalPair::seatPair(ServerProcess &server, const QStringList &arguments)
{
    QVERIFY(server.start(QStringList{"--maxplayers", "3", "--bots", "1", "--nocolorblocks"} + arguments));
    widget->setLocalPlayers(2);
    widget->setPlayerName(QStringLiteral("Ann"));
    widget->setPartnerName(QStringLiteral("Bob"));
    widget->doConnect(QStringLiteral("127.0.0.1"), server.port());
    // Two connections, two seats: the game begins without waiting.
    QTRY_VERIFY_WITH_TIMEOUT(overlayText(widget).contains(QStringLiteral("Your Chompo")), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(overlayText(widget), QString(), 6000);
    server.poll(100);
    QCOMPARE(server.linesStartingWith(QStringLiteral("[Connect] New Player")).size(), 2);
    QCOMPARE(scene(widget)->ownColor(), Color::Red);
}

void TestLocalPair::pairPlaysAWholeGame()
{
    ServerProcess server;
    seatPair(server, {"--rounds", "1"});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(playerRow(widget).mid(0, 2), (QStringList{"Ann", "Bob"}));
    // Both players read their own line of the food chain, and both
    // figures are outlined as played here.
    const QStringList chain = chainTexts(widget);
    QVERIFY2(chain.contains("Ann") && chain.contains("Bob") && !chain.join(' ').contains("You"),
             qPrintable(chain.join('|')));
    QCOMPARE(ownCues(widget), (QList<Color>{Color::Red, Color::Blue}));

    // The arrow keys steer the first player's figure only.
    const QPoint blueAtRest = cellOf(widget, Color::Blue);
    QPoint red = cellOf(widget, Color::Red);
    {
        Seeker first(widget, Color::Red, Color::Blue, Arrows);
        QTest::qWait(1500);
    }
    QVERIFY2(cellOf(widget, Color::Red) != red, "the arrows moved nothing");
    QCOMPARE(cellOf(widget, Color::Blue), blueAtRest);

    // W, A, S and D steer the second player's figure.
    {
        Seeker second(widget, Color::Blue, Color::Red, Wasd);
        QTRY_VERIFY_WITH_TIMEOUT(cellOf(widget, Color::Blue) != blueAtRest, 3000);
    }

    // Both run into each other: one eats the other and the game of one
    // round is over, judged for nobody's side.
    Seeker first(widget, Color::Red, Color::Blue, Arrows);
    Seeker second(widget, Color::Blue, Color::Red, Wasd);
    QTRY_VERIFY_WITH_TIMEOUT(endText(widget).endsWith(QStringLiteral("won!")), 60000);
    QVERIFY2(!endText(widget).startsWith(QStringLiteral("You")), qPrintable(endText(widget)));
    QCOMPARE(playerRow(widget).mid(0, 2), (QStringList{"Ann", "Bob"}));
    QVERIFY(catcher->boxes.isEmpty());
}

void TestLocalPair::pairRejoinsEachItsOwnSeat()
{
    ServerProcess server;
    seatPair(server, {"--rounds", "0"});
    if (QTest::currentTestFailed())
        return;
    QSignalSpy connected(widget, &MainWidget::connected);

    // The link breaks for both connections; each of them gives up on its
    // own and takes its seat back with its own token.
    const pid_t pid = pid_t(server.processId());
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    QTest::qWait(8000);
    QCOMPARE(::kill(pid, SIGCONT), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!connected.isEmpty() && connected.last().at(0).toBool(), 15000);
    // Polled in turns: both connections are served meanwhile.
    for (const QString &color : {QStringLiteral("red"), QStringLiteral("blue")}) {
        const QString line = QStringLiteral("[Connect] Player rejoined: color=") + color;
        QTRY_VERIFY2_WITH_TIMEOUT((server.poll(10), !server.linesStartingWith(line).isEmpty()),
                                  qPrintable(server.output()), 10000);
    }
    server.poll(100);
    QCOMPARE(server.linesStartingWith(QStringLiteral("[Connect] New Player")).size(), 2);
    QCOMPARE(scene(widget)->ownColor(), Color::Red);
    QTRY_COMPARE_WITH_TIMEOUT(playerRow(widget).mid(0, 2), (QStringList{"Ann", "Bob"}), 5000);
}

void TestLocalPair::gamepadPointsInADirection_data()
{
    // The pad's buttons up, down, left, right, then the stick's x and y.
    QTest::addColumn<QList<bool>>("buttons");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("direction");
    const QList<bool> none{false, false, false, false};
    QTest::newRow("nothing") << none << 0.0 << 0.0 << int(Direction::None);
    QTest::newRow("up button") << QList<bool>{true, false, false, false} << 0.0 << 0.0 << int(Direction::Up);
    QTest::newRow("right button") << QList<bool>{false, false, false, true} << 0.0 << 0.0 << int(Direction::Right);
    QTest::newRow("up and down cancel") << QList<bool>{true, true, false, true} << 0.0 << 0.0 << int(Direction::Right);
    QTest::newRow("button before stick") << QList<bool>{false, true, false, false} << -1.0 << 0.0
                                         << int(Direction::Down);
    QTest::newRow("stick left") << none << -0.9 << 0.3 << int(Direction::Left);
    QTest::newRow("stick up, y grows downwards") << none << 0.2 << -0.7 << int(Direction::Up);
    QTest::newRow("stick down") << none << -0.4 << 0.6 << int(Direction::Down);
    QTest::newRow("stick resting off the middle") << none << 0.45 << -0.45 << int(Direction::None);
}

void TestLocalPair::gamepadPointsInADirection()
{
    QFETCH(QList<bool>, buttons);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, direction);
    // No device: the test drives the gamepad's own signals, as its back end does.
    QGamepad pad(4242);
    GamepadSteering steering(&pad);
    QSignalSpy changes(&steering, &GamepadSteering::directionChanged);
    emit pad.axisLeftXChanged(x);
    emit pad.axisLeftYChanged(y);
    emit pad.buttonUpChanged(buttons.at(0));
    emit pad.buttonDownChanged(buttons.at(1));
    emit pad.buttonLeftChanged(buttons.at(2));
    emit pad.buttonRightChanged(buttons.at(3));
    const quint32 expected = directionToBits(Direction(direction), 0);
    QCOMPARE(steering.direction(), expected);
    if (!changes.isEmpty())
        QCOMPARE(changes.last().at(0).toUInt(), expected);

    // Let go of everything: it points nowhere.
    for (int i = 0; i < 4; ++i) {
        emit pad.buttonUpChanged(false);
        emit pad.buttonDownChanged(false);
        emit pad.buttonLeftChanged(false);
        emit pad.buttonRightChanged(false);
    }
    emit pad.axisLeftXChanged(0);
    emit pad.axisLeftYChanged(0);
    QCOMPARE(steering.direction(), 0u);
}

void TestLocalPair::gamepadsSteerTheirPlayers()
{
    ServerProcess server;
    QGamepad first(4242);
    QGamepad second(4243);
    widget->setGamepads({&first, &second});
    seatPair(server, {"--rounds", "0"});
    if (QTest::currentTestFailed())
        return;

    // The second gamepad steers the second player's figure, and only it.
    const QPoint red = cellOf(widget, Color::Red);
    const QPoint blue = cellOf(widget, Color::Blue);
    for (auto button : {&QGamepad::buttonLeftChanged, &QGamepad::buttonUpChanged, &QGamepad::buttonRightChanged,
                        &QGamepad::buttonDownChanged}) {
        if (cellOf(widget, Color::Blue) != blue)
            break;
        emit(second.*button)(true);
        QTest::qWait(800);
        emit(second.*button)(false);
    }
    QVERIFY2(cellOf(widget, Color::Blue) != blue, "the second gamepad moved nothing");
    QCOMPARE(cellOf(widget, Color::Red), red);

    // The first one's stick steers the first player's figure.
    for (auto axis : {&QGamepad::axisLeftXChanged, &QGamepad::axisLeftYChanged}) {
        for (double value : {-1.0, 1.0}) {
            if (cellOf(widget, Color::Red) != red)
                break;
            emit(first.*axis)(value);
            QTest::qWait(800);
            emit(first.*axis)(0.0);
        }
    }
    QVERIFY2(cellOf(widget, Color::Red) != red, "the first gamepad moved nothing");
    QVERIFY(catcher->boxes.isEmpty());
}

QTEST_MAIN(TestLocalPair)
#include "tst_localpair.moc"
