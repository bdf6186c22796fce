// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "fixtures/clientprobe.h"
#include "fixtures/fakeserver.h"
#include "fixtures/fakeserverwindow.h"
#include "mainwidget/mainwidget.h"
#include "mainwidget/scoremodel.h"
#include "model/actor.h"
#include "model/map.h"
#include "model/sceneholder.h"
#include "roundguide/figurecue.h"
#include "roundguide/foodchainbar.h"
#include "roundguide/roundcard.h"
#include "roundguide/roundguide.h"

#include <QLabel>
#include <QLayout>
#include <QtTest>

#include <enet/enet.h>

using Marks = QMap<QString, QStringList>;
Q_DECLARE_METATYPE(Marks)

namespace {
const quint32 Red = 1, Blue = 2, Green = 4, Yellow = 8;

// Where the figures of the seats stand at a round's start, seat 0 first.
const QPoint StartCells[] = {{1, 0}, {5, 0}, {9, 0}, {12, 0}};
// A plain block of the maze and a point far from every figure.
const QPoint BlockCell(1, 1);
const QPoint PointCell(20, 8);

void setWord(ProtoBuf::MapUpdate &update, QPoint cell, quint32 word)
{
    update.set_field(cell.x() * MapHeight + cell.y(), word);
}

// The first update of a round of seats seats: the figures, one block, one
// point, and the order; with round and rounds when given.
ProtoBuf::MapUpdate roundStart(const QList<quint32> &order, int seats, const QList<quint32> &game = {})
{
    const QList<quint32> zero = QVector<quint32>(seats, 0).toList();
    ProtoBuf::MapUpdate update = FakeServer::update(zero, game.isEmpty() ? zero : game, order);
    for (int seat = 0; seat < seats; ++seat)
        setWord(update, StartCells[seat], Cell::Actor | (1u << seat));
    setWord(update, BlockCell, Cell::Block);
    setWord(update, PointCell, Cell::Point);
    return update;
}

// What the bar says, a picture as the name of its colour in brackets.
QString barText(const FoodChainBar *bar)
{
    QStringList pieces;
    for (int i = 0; i < bar->layout()->count(); ++i) {
        const auto *label = qobject_cast<const QLabel *>(bar->layout()->itemAt(i)->widget());
        if (!label)
            continue;
        pieces << (label->pixmap(Qt::ReturnByValue).isNull() ? label->text()
                                                             : QStringLiteral("[%1]").arg(label->accessibleName()));
    }
    return pieces.join(QLatin1Char(' '));
}

// The marks on each figure, by the figure's colour: "own", "prey", "hunter".
Marks cues(const QGraphicsScene *scene)
{
    static const QStringList kinds{"own", "prey", "hunter"};
    Marks marks;
    const QList<QGraphicsItem *> items = scene->items();
    for (const QGraphicsItem *item : items) {
        if (item->type() != FigureCue::Type)
            continue;
        const auto *figure = static_cast<const Actor *>(item->parentItem());
        marks[colorToString(figure->color())]
            << kinds.at(static_cast<int>(static_cast<const FigureCue *>(item)->kind()));
    }
    for (QStringList &list : marks)
        list.sort();
    return marks;
}

RoundCard *card(const QGraphicsScene *scene)
{
    const QList<QGraphicsItem *> items = scene->items();
    for (QGraphicsItem *item : items) {
        if (item->type() == RoundCard::Type)
            return static_cast<RoundCard *>(item);
    }
    return nullptr;
}

QStringList cardLines(const QGraphicsScene *scene)
{
    const RoundCard *shown = card(scene);
    return shown ? shown->lines() : QStringList();
}

// One step of a round: the words given as (cell, word), and the scores.
struct Step {
    QList<QPair<QPoint, quint32>> words;
    QList<quint32> round;
    QList<quint32> game;
};

// A scene, its scores and the guide as the game widget holds them, fed
// updates one by one as the widget does.
class GuidedScene
{
public:
    GuidedScene(Color own, int seats)
        : bar(guide.newBar(&window))
    {
        scene.setOwnColor(own);
        scores.reset(seats, own);
    }

    void apply(const ProtoBuf::MapUpdate &update)
    {
        if (update.eating_order_size() > 0) {
            scene.clearMap();
            QList<Color> order;
            for (quint32 color : update.eating_order())
                order << static_cast<Color>(color);
            scene.setEatingOrder(order);
        }
        Map map;
        for (int i = 0; i < MapWidth * MapHeight; ++i)
            map[i / MapHeight][i % MapHeight] = update.field(i);
        scene.updateMap(map);
        scores.update(update);
        guide.follow(scene, update);
    }

    void apply(const Step &step)
    {
        ProtoBuf::MapUpdate update = FakeServer::update(step.round, step.game);
        for (const auto &word : step.words)
            setWord(update, word.first, word.second);
        apply(update);
    }

    QWidget window;
    SceneHolder scene;
    ScoreModel scores;
    RoundGuide guide{[this](int seat) { return seat < scores.seatCount() ? scores.name(seat) : QString(); }};
    FoodChainBar *bar;
};

Marks marks(std::initializer_list<std::pair<const QString, QStringList>> entries)
{
    return Marks(entries);
}
}
Q_DECLARE_METATYPE(QList<Step>)

class TestRoundGuide : public QObject, private FakeServerWindow
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void chainFollowsTheRoundsOrder_data();
    void chainFollowsTheRoundsOrder();
    void everyRoundStartDrawsTheChainAnew();
    void marksGoWhereTheFigureIsDrawn();
    void cardNamesWhatEndedTheRound_data();
    void cardNamesWhatEndedTheRound();
    void cardCountsTheRounds_data();
    void cardCountsTheRounds();
    void seatedFromTheStartTheInitTellsTheRounds_data();
    void seatedFromTheStartTheInitTellsTheRounds();
    void openingsThatTellTheirRoundAreNotCounted();
    void midRoundJoinGetsTheChainFromTheSnapshot_data();
    void midRoundJoinGetsTheChainFromTheSnapshot();
    void oldServerGivesASensibleCard();
};

void TestRoundGuide::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    AudioManager::instance();
}

void TestRoundGuide::cleanup()
{
    closeWindow();
}

void TestRoundGuide::chainFollowsTheRoundsOrder_data()
{
    QTest::addColumn<QList<quint32>>("order");
    QTest::addColumn<int>("seats");
    QTest::addColumn<quint32>("own");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<Marks>("marks");

    QTest::newRow("red in seat order") << QList<quint32>{Red, Blue, Green, Yellow, Red} << 4 << Red
                                       << "[red] You → eat [blue] Player 2 · run from [yellow] Player 4"
                                       << marks({{"red", {"own"}}, {"blue", {"prey"}}, {"yellow", {"hunter"}}});
    QTest::newRow("green in a shuffled order")
        << QList<quint32>{Yellow, Green, Red, Blue, Yellow} << 4 << Green
        << "[green] You → eat [red] Player 1 · run from [yellow] Player 4"
        << marks({{"green", {"own"}}, {"red", {"prey"}}, {"yellow", {"hunter"}}});
    QTest::newRow("first of the order is hunted by the last")
        << QList<quint32>{Blue, Yellow, Red, Green, Blue} << 4 << Blue
        << "[blue] You → eat [yellow] Player 4 · run from [green] Player 3"
        << marks({{"blue", {"own"}}, {"yellow", {"prey"}}, {"green", {"hunter"}}});
    QTest::newRow("three seats") << QList<quint32>{Green, Blue, Red, Green} << 3 << Red
                                 << "[red] You → eat [green] Player 3 · run from [blue] Player 2"
                                 << marks({{"red", {"own"}}, {"green", {"prey"}}, {"blue", {"hunter"}}});
    QTest::newRow("two seats: prey and hunter are one")
        << QList<quint32>{Blue, Red, Blue} << 2 << Red << "[red] You → eat [blue] Player 2 · run from [blue] Player 2"
        << marks({{"red", {"own"}}, {"blue", {"hunter", "prey"}}});
    QTest::newRow("alone") << QList<quint32>{Red, Red} << 1 << Red
                           << "[red] You → eat the points, beware of coloured blocks" << marks({{"red", {"own"}}});
    QTest::newRow("an order without its closing repeat: the last eats nothing")
        << QList<quint32>{Red, Blue, Green} << 3 << Green << "[green] You → run from [blue] Player 2"
        << marks({{"green", {"own"}}, {"blue", {"hunter"}}});
    QTest::newRow("watcher: the whole cycle")
        << QList<quint32>{Yellow, Green, Red, Blue, Yellow} << 4 << 0u
        << "Food chain: [yellow] Player 4 → [green] Player 3 → [red] Player 1 → [blue] Player 2 → [yellow] Player 4"
        << Marks();
    QTest::newRow("watcher of three")
        << QList<quint32>{Blue, Red, Green, Blue} << 3 << 0u
        << "Food chain: [blue] Player 2 → [red] Player 1 → [green] Player 3 → [blue] Player 2" << Marks();
}

void TestRoundGuide::chainFollowsTheRoundsOrder()
{
    QFETCH(QList<quint32>, order);
    QFETCH(int, seats);
    QFETCH(quint32, own);
    QFETCH(QString, bar);
    QFETCH(Marks, marks);

    GuidedScene guided(static_cast<Color>(own), seats);
    QVERIFY(guided.bar->isHidden());
    guided.apply(roundStart(order, seats));
    QVERIFY(!guided.bar->isHidden());
    QCOMPARE(barText(guided.bar), bar);
    QCOMPARE(cues(&guided.scene), marks);
}

void TestRoundGuide::everyRoundStartDrawsTheChainAnew()
{
    GuidedScene guided(Color::Red, 4);
    guided.apply(roundStart({Red, Blue, Green, Yellow, Red}, 4));
    guided.apply(Step{{}, {10, 0, 0, 0}, {0, 0, 0, 0}});
    guided.apply(roundStart({Red, Yellow, Blue, Green, Red}, 4));

    QCOMPARE(barText(guided.bar), QStringLiteral("[red] You → eat [yellow] Player 4 · run from [green] Player 3"));
    // The marks of the old round are gone, not only joined by new ones.
    QCOMPARE(cues(&guided.scene), marks({{"red", {"own"}}, {"yellow", {"prey"}}, {"green", {"hunter"}}}));

    // Names that come during a round are shown at once.
    ProtoBuf::MapUpdate named = FakeServer::update({0, 0, 0, 0}, {0, 0, 0, 0});
    for (const char *name : {"Anna", "Bert", "Cleo", "Bot 1"})
        named.add_names(name);
    guided.apply(named);
    QCOMPARE(barText(guided.bar), QStringLiteral("[red] You → eat [yellow] Bot 1 · run from [green] Cleo"));
}

void TestRoundGuide::marksGoWhereTheFigureIsDrawn()
{
    GuidedScene guided(Color::Red, 2);
    guided.apply(roundStart({Red, Blue, Red}, 2));
    // Red steps right: the figure jumps to its new cell, its picture slides in.
    guided.apply(Step{{{{2, 0}, Cell::Actor | Red}}, {0, 0}, {0, 0}});

    const QList<QGraphicsItem *> items = guided.scene.items();
    const QGraphicsItem *own = nullptr;
    for (const QGraphicsItem *item : items) {
        if (item->type() == FigureCue::Type && static_cast<const FigureCue *>(item)->kind() == FigureCue::Kind::Own)
            own = item;
    }
    QVERIFY(own);
    QCOMPARE(own->parentItem()->pos(), QPointF(32, 0));
    // At the slide's start the picture is one cell back, and so is the mark.
    QTRY_VERIFY(own->pos().x() < 0);
    const auto drawnPicture = [own] {
        for (const QGraphicsItem *picture : own->parentItem()->childItems()) {
            if (picture->type() != FigureCue::Type && picture->isVisible())
                return picture->pos();
        }
        return QPointF(99, 99);
    };
    QCOMPARE(own->pos(), drawnPicture());
    QTRY_COMPARE(own->pos(), QPointF(0, 0));
    QCOMPARE(drawnPicture(), QPointF(0, 0));
}

void TestRoundGuide::cardNamesWhatEndedTheRound_data()
{
    QTest::addColumn<quint32>("own");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("card");

    const QPoint blue = StartCells[1], green = StartCells[2];
    const quint32 kill = Cell::Actor | Cell::Death;
    // Red (who eats blue) has 100 and blue 240 before the last step.
    const Step scores{{{{2, 0}, Cell::Actor | Red}, {{6, 0}, Cell::Actor | Blue}}, {100, 240, 30}, {0, 0, 0}};
    const Step pause{{}, {0, 0, 0}, {340, 0, 30}};
    const QStringList redAteBlue{"Player 1 ate Player 2: +240", "Round 1", "1. Player 1  340", "2. Player 3  30",
                                 "3. Player 2  0"};

    QTest::newRow("red ate blue, whose points it won")
        << Red << QList<Step>{scores, {{{{3, 0}, kill | Red | Blue}}, {340, 0, 30}, {0, 0, 0}}, pause} << redAteBlue;
    QTest::newRow("as a watcher") << 0u
                                  << QList<Step>{scores,
                                                 {{{{3, 0}, kill | Red | Blue}}, {340, 0, 30}, {0, 0, 0}},
                                                 pause}
                                  << redAteBlue;
    QTest::newRow("blue walked into its hunter's cell")
        << Blue << QList<Step>{scores, {{{{2, 0}, kill | Red | Blue}}, {340, 0, 30}, {0, 0, 0}}, pause} << redAteBlue;
    QTest::newRow("the eater ate a point in the same step")
        << Red
        << QList<Step>{scores, {{{{3, 0}, kill | Red | Blue}}, {350, 0, 30}, {0, 0, 0}}, {{}, {0, 0, 0}, {350, 0, 30}}}
        << QStringList{"Player 1 ate Player 2: +250", "Round 1", "1. Player 1  350", "2. Player 3  30",
                       "3. Player 2  0"};

    const Step colouring{{{BlockCell, Cell::Block | Red}}, {0, 0, 70}, {0, 0, 0}};
    QTest::newRow("green ran into a red block")
        << Red
        << QList<Step>{colouring,
                       {{{BlockCell, Cell::Death | Cell::Actor | Green}}, {70, 0, 0}, {0, 0, 0}},
                       {{}, {0, 0, 0}, {70, 0, 0}}}
        << QStringList{"Player 3 ran into a red block", "Round 1", "1. Player 1  70", "2. Player 2  0",
                       "2. Player 3  0"};
    QTest::newRow("a block death whose figure a meeting put back")
        << Red
        << QList<Step>{colouring,
                       {{{BlockCell, Cell::Death | Green}, {green, Cell::Actor | Green}}, {70, 0, 0}, {0, 0, 0}},
                       {{}, {0, 0, 0}, {70, 0, 0}}}
        << QStringList{"Player 3 ran into a red block", "Round 1", "1. Player 1  70", "2. Player 2  0",
                       "2. Player 3  0"};
    QTest::newRow("all points eaten")
        << Green
        << QList<Step>{{{{PointCell, Cell::Eaten | Cell::Actor | Green}}, {0, 0, 10}, {0, 0, 0}},
                       {{}, {0, 0, 10}, {0, 0, 0}},
                       {{}, {0, 0, 0}, {0, 0, 10}}}
        << QStringList{"All points eaten", "Round 1", "1. Player 3  10", "2. Player 1  0", "2. Player 2  0"};
    // Green's points go to red's block: the eater's +N is all it won in the step.
    QTest::newRow("a kill and a block death in one step")
        << Red
        << QList<Step>{colouring,
                       {{{blue, kill | Red | Blue}, {BlockCell, Cell::Death | Cell::Actor | Green}},
                        {70, 0, 0},
                        {0, 0, 0}},
                       {{}, {0, 0, 0}, {70, 0, 0}}}
        << QStringList{"Player 3 ran into a red block",
                       "Player 1 ate Player 2: +70",
                       "Round 1",
                       "1. Player 1  70",
                       "2. Player 2  0",
                       "2. Player 3  0"};
}

void TestRoundGuide::cardNamesWhatEndedTheRound()
{
    QFETCH(quint32, own);
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, card);

    GuidedScene guided(static_cast<Color>(own), 3);
    guided.apply(roundStart({Red, Blue, Green, Red}, 3));
    // Steps in which nothing ends show no card.
    guided.apply(Step{{{{PointCell.x(), PointCell.y() + 1}, Cell::BonusPoint}}, {0, 0, 0}, {0, 0, 0}});
    for (int i = 0; i < steps.size() - 1; ++i) {
        QCOMPARE(cardLines(&guided.scene), QStringList());
        guided.apply(steps.at(i));
    }
    // The round's last step is under way: the card comes with the pause.
    QCOMPARE(cardLines(&guided.scene), QStringList());
    guided.apply(steps.last());
    QCOMPARE(cardLines(&guided.scene), card);
    // It lies over the middle of the maze, inside it.
    const QRectF shown = ::card(&guided.scene)->sceneBoundingRect();
    QVERIFY(guided.scene.sceneRect().contains(shown));
    QCOMPARE(shown.center(), guided.scene.sceneRect().center());

    // The next round takes it away.
    guided.apply(roundStart({Red, Green, Blue, Red}, 3));
    QCOMPARE(cardLines(&guided.scene), QStringList());
}

void TestRoundGuide::cardCountsTheRounds_data()
{
    QTest::addColumn<bool>("joined");
    QTest::addColumn<quint32>("rounds");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("seated from the start: counted") << false << 0u << QStringList{"Round 1", "Round 2"};
    QTest::newRow("joined in round 2 of 3, counted on") << true << 3u << QStringList{"Round 2 of 3", "Round 3 of 3"};
    QTest::newRow("joined an endless game") << true << 0u << QStringList{"Round 2", "Round 3"};
}

void TestRoundGuide::cardCountsTheRounds()
{
    QFETCH(bool, joined);
    QFETCH(quint32, rounds);
    QFETCH(QStringList, shown);

    GuidedScene guided(Color::Red, 3);
    QStringList seen;
    for (int round = 0; round < 2; ++round) {
        ProtoBuf::MapUpdate start = roundStart({Red, Blue, Green, Red}, 3);
        // Only the snapshot of a round joined under way tells the round.
        if (joined && round == 0) {
            start.set_round_in_progress(true);
            start.set_round(2);
            start.set_rounds(rounds);
        }
        guided.apply(start);
        guided.apply(Step{{{StartCells[1], Cell::Actor | Cell::Death | Red | Blue}}, {10, 0, 0}, {0, 0, 0}});
        guided.apply(Step{{}, {0, 0, 0}, {10, 0, 0}});
        const QStringList lines = cardLines(&guided.scene);
        QVERIFY(lines.size() > 1);
        seen << lines.at(1);
    }
    QCOMPARE(seen, shown);
}

void TestRoundGuide::seatedFromTheStartTheInitTellsTheRounds_data()
{
    QTest::addColumn<bool>("told");
    QTest::addColumn<quint32>("rounds");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("three rounds") << true << 3u << QStringList{"Round 1 of 3", "Round 2 of 3"};
    QTest::newRow("no end") << true << 0u << QStringList{"Round 1", "Round 2"};
    // A server that predates the count.
    QTest::newRow("not told") << false << 0u << QStringList{"Round 1", "Round 2"};
}

// A player seated before the first round counts the rounds itself; its Init
// says how many there are.
void TestRoundGuide::seatedFromTheStartTheInitTellsTheRounds()
{
    QFETCH(bool, told);
    QFETCH(quint32, rounds);
    QFETCH(QStringList, shown);

    openWindow();
    ProtoBuf::Init init;
    init.set_color(Red);
    init.set_maxplayers(3);
    if (told)
        init.set_rounds(rounds);
    connectWidget(FakeServer::encode(init));

    const auto roundLine = [this] { return cardLines(ClientProbe::scene(widget)).value(1); };
    for (const QString &line : shown) {
        server->send(FakeServer::encode(roundStart({Red, Blue, Green, Red}, 3)));
        QTRY_COMPARE(roundLine(), QString());
        ProtoBuf::MapUpdate kill = FakeServer::update({10, 0, 0}, {0, 0, 0});
        setWord(kill, StartCells[1], Cell::Actor | Cell::Death | Red | Blue);
        server->send(FakeServer::encode(kill));
        server->send(FakeServer::encode(FakeServer::update({0, 0, 0}, {10, 0, 0})));
        QTRY_COMPARE(roundLine(), line);
    }
}

// A replay tells each opening's round: a jump back to an earlier round shows
// its number, not the next one.
void TestRoundGuide::openingsThatTellTheirRoundAreNotCounted()
{
    GuidedScene guided(Color::None, 3);
    QStringList seen;
    for (quint32 round : {2u, 3u, 2u}) {
        ProtoBuf::MapUpdate start = roundStart({Red, Blue, Green, Red}, 3);
        start.set_round(round);
        start.set_rounds(3);
        guided.apply(start);
        guided.apply(Step{{{StartCells[1], Cell::Actor | Cell::Death | Red | Blue}}, {10, 0, 0}, {0, 0, 0}});
        guided.apply(Step{{}, {0, 0, 0}, {10, 0, 0}});
        seen << cardLines(&guided.scene).value(1);
    }
    QCOMPARE(seen, (QStringList{"Round 2 of 3", "Round 3 of 3", "Round 2 of 3"}));
}

void TestRoundGuide::midRoundJoinGetsTheChainFromTheSnapshot_data()
{
    QTest::addColumn<bool>("watcher");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<Marks>("marks");

    QTest::newRow("player") << false << "[blue] You → eat [red] Anna · run from [green] Bot 1"
                            << marks({{"blue", {"own"}}, {"red", {"prey"}}, {"green", {"hunter"}}});
    QTest::newRow("watcher") << true << "Food chain: [green] Bot 1 → [blue] Bert → [red] Anna → [green] Bot 1"
                             << Marks();
}

void TestRoundGuide::midRoundJoinGetsTheChainFromTheSnapshot()
{
    QFETCH(bool, watcher);
    QFETCH(QString, bar);
    QFETCH(Marks, marks);

    openWindow();
    ProtoBuf::Init init;
    init.set_color(watcher ? 0 : Blue);
    init.set_maxplayers(3);
    init.set_spectator(watcher);
    connectWidget(FakeServer::encode(init));

    ProtoBuf::MapUpdate snapshot = roundStart({Green, Blue, Red, Green}, 3, {0, 0, 0});
    for (const char *name : {"Anna", "Bert", "Bot 1"})
        snapshot.add_names(name);
    snapshot.set_round_in_progress(true);
    snapshot.set_opening_pause_left(0);
    snapshot.set_round(2);
    snapshot.set_rounds(3);
    server->send(FakeServer::encode(snapshot));

    const auto *shown = widget->findChild<FoodChainBar *>();
    QVERIFY(shown);
    QTRY_COMPARE(barText(shown), bar);
    QCOMPARE(cues(ClientProbe::scene(widget)), marks);

    // The joined round ends as any other.
    server->send(FakeServer::encode(FakeServer::update({0, 0, 0}, {0, 0, 0})));
    // Red eats green in this order.
    ProtoBuf::MapUpdate kill = FakeServer::update({30, 0, 0}, {0, 0, 0});
    setWord(kill, StartCells[2], Cell::Actor | Cell::Death | Red | Green);
    server->send(FakeServer::encode(kill));
    server->send(FakeServer::encode(FakeServer::update({0, 0, 0}, {30, 0, 0})));
    QTRY_COMPARE(cardLines(ClientProbe::scene(widget)),
                 (QStringList{"Anna ate Bot 1: +30", "Round 2 of 3", "1. Anna  30", "2. Bert  0", "2. Bot 1  0"}));
}

// A server of the first protocol: no names, no round, no snapshot.
void TestRoundGuide::oldServerGivesASensibleCard()
{
    openWindow();
    connectWidget(FakeServer::init(Red, 3));
    for (int round = 1; round <= 2; ++round) {
        const quint32 before = 100 * static_cast<quint32>(round - 1);
        server->send(FakeServer::encode(roundStart({Red, Blue, Green, Red}, 3, {before, 0, 0})));
        ProtoBuf::MapUpdate step = FakeServer::update({20, 0, 0}, {before, 0, 0});
        setWord(step, QPoint(2, 0), Cell::Actor | Red);
        server->send(FakeServer::encode(step));
        ProtoBuf::MapUpdate kill = FakeServer::update({100, 0, 0}, {before, 0, 0});
        setWord(kill, StartCells[1], Cell::Actor | Cell::Death | Red | Blue);
        server->send(FakeServer::encode(kill));
        server->send(FakeServer::encode(FakeServer::update({0, 0, 0}, {before + 100, 0, 0})));
        QTRY_COMPARE(
            cardLines(ClientProbe::scene(widget)),
            (QStringList{"Player 1 ate Player 2: +80", QStringLiteral("Round %1").arg(round),
                         QStringLiteral("1. Player 1  %1").arg(before + 100), "2. Player 2  0", "2. Player 3  0"}));
        QCOMPARE(barText(widget->findChild<FoodChainBar *>()),
                 QStringLiteral("[red] You → eat [blue] Player 2 · run from [green] Player 3"));
    }
    // The game ends as such a server ends it, right after its last update.
    QSignalSpy connected(widget, &MainWidget::connected);
    server->disconnectClient();
    QTRY_COMPARE(connected.count(), 1);
    QCOMPARE(ClientProbe::endText(widget), QStringLiteral("You won!"));
}

QTEST_MAIN(TestRoundGuide)
#include "tst_roundguide.moc"
