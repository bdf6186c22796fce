// SPDX-License-Identifier: GPL-3.0-or-later
#include "bots/botlevel.h"
#include "model/actor.h"
#include "servermode.h"
#include "testserver.h"

#include <QtTest>

namespace {

const QList<Color> RedEatsBlueGreenEatsRed{Color::Red, Color::Blue, Color::Green};

} // namespace

class TestServerBot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void choice_data();
    void choice();
    void tiesAreChosenEvenly();
    void levels_data();
    void levels();
    void hunterThatMovesFirst_data();
    void hunterThatMovesFirst();
    void easyLooksUpOnEveryOtherTick();
    void hardBotsOfATickShareTheirLook();
};

void TestServerBot::initTestCase()
{
    serverMode = true;
}

void TestServerBot::choice_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QString>("current");
    // The directions the red bot may pick; empty when it must write nothing.
    QTest::addColumn<QString>("allowed");

    QTest::newRow("dead end, standing") << QStringList{"###", "#r ", "###"} << QPoint() << "."
                                        << ">";
    QTest::newRow("dead end, already on its way") << QStringList{"###", "#r ", "###"} << QPoint() << ">"
                                                  << "";
    QTest::newRow("top row never goes up") << QStringList{"   ", " r ", "   "} << QPoint(4, -1) << "."
                                           << "<>v";
    QTest::newRow("column 34 never goes right") << QStringList{" ", "r", " "} << QPoint(34, 4) << "."
                                                << "<^v";
    QTest::newRow("top left corner") << QStringList{"r ", "  "} << QPoint() << "."
                                     << ">v";
    QTest::newRow("bottom right corner") << QStringList{"  ", " r"} << QPoint(33, 15) << "."
                                         << "<^";
    QTest::newRow("boxed in by walls and other colours' blocks")
        << QStringList{"#B#", "Gr#", "#Y#"} << QPoint(2, 2) << "<"
        << "";
    QTest::newRow("another colour's block is a wall") << QStringList{"#B#", "#r ", "###"} << QPoint(2, 2) << "^"
                                                      << ">";
    QTest::newRow("own block is a way") << QStringList{"#R#", "#r#", "###"} << QPoint(2, 2) << "."
                                        << "^";
    QTest::newRow("enemy 3 cells away counts") << QStringList{"#######", "g  r   ", "#######"} << QPoint(0, 2) << "<"
                                               << ">";
    QTest::newRow("enemy 4 cells away is ignored")
        << QStringList{"########", "g   r   ", "########"} << QPoint(0, 2) << "<"
        << "";
    QTest::newRow("corridor, enemy 2 cells left") << QStringList{"#####", "g r  ", "#####"} << QPoint(0, 2) << "."
                                                  << ">";
    QTest::newRow("open above and below, enemy 2 cells left")
        << QStringList{"     ", "g r  ", "     "} << QPoint(0, 2) << "."
        << ">^v";
    QTest::newRow("fleeing into the own block scores best")
        << QStringList{"### #", "g  rR", "#####"} << QPoint(0, 2) << "."
        << ">";
    QTest::newRow("food 3 cells away draws it") << QStringList{"#######", "  r  b ", "#######"} << QPoint(0, 2) << "<"
                                                << ">";
    QTest::newRow("food 4 cells away is ignored")
        << QStringList{"########", "  r   b ", "########"} << QPoint(0, 2) << "<"
        << "";
    QTest::newRow("bonus point beats points") << QStringList{" . ", " r*", " . "} << QPoint(2, 2) << "^"
                                              << ">";
    QTest::newRow("keeps a direction that scores as well as the bonus")
        << QStringList{" * ", " r*", "   "} << QPoint(2, 2) << "^"
        << "";
    QTest::newRow("a point beats an empty cell") << QStringList{"   ", " r.", "   "} << QPoint(2, 2) << "^"
                                                 << ">";
}

void TestServerBot::choice()
{
    QFETCH(QStringList, rows);
    QFETCH(QPoint, origin);
    QFETCH(QString, current);
    QFETCH(QString, allowed);

    QStringList shifted = rows;
    QPoint start = origin;
    // A negative origin row drops the rows above the grid.
    while (start.y() < 0) {
        shifted.removeFirst();
        start.ry() += 1;
    }
    TestServer server;
    server.load(shifted, RedEatsBlueGreenEatsRed, start);
    Actor *red = server.figure(Color::Red);
    QVERIFY(red);
    red->setDirection(directionOf(current.at(0)));

    QSet<int> seen;
    for (int i = 0; i < 60; ++i) {
        // None marks "not written": the bot never asks for it.
        server.actorMovements[Color::Red] = Direction::None;
        server.botCalculate(red);
        const Direction chosen = server.actorMovements.value(Color::Red);
        if (allowed.isEmpty()) {
            QCOMPARE(chosen, Direction::None);
            continue;
        }
        QVERIFY2(chosen != Direction::None, "the bot wrote nothing");
        bool ok = false;
        for (QChar arrow : allowed)
            ok = ok || directionOf(arrow) == chosen;
        QVERIFY2(ok, qPrintable(QStringLiteral("chose %1").arg(int(chosen))));
        seen.insert(int(chosen));
    }
    if (!allowed.isEmpty())
        QCOMPARE(seen.size(), allowed.size());
}

void TestServerBot::tiesAreChosenEvenly()
{
    TestServer server;
    server.load({"r ", "  "}, RedEatsBlueGreenEatsRed);
    Actor *red = server.figure(Color::Red);
    int right = 0;
    const int runs = 2000;
    for (int i = 0; i < runs; ++i) {
        server.botCalculate(red);
        right += server.actorMovements.value(Color::Red) == Direction::Right;
    }
    QVERIFY2(right > runs * 0.43 && right < runs * 0.57, qPrintable(QString::number(right)));
}

void TestServerBot::levels_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QString>("current");
    // The way the blue figure, red's prey, is going.
    QTest::addColumn<QString>("preyGoing");
    // The directions the red bot may pick, and whether it may write nothing.
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<bool>("mayWait");

    // Red eats blue, green eats red. The rest of the grid is open and empty.
    const QStringList corridor{"#######", "  g r  ", "#######"};
    const QStringList wallBetween{" r*", "#####################", "  g"};
    const QStringList deadEndBeside{"#########", "#### ####", "#### ####", "##g r    ", "#########"};
    const QStringList preyComing{"#####b#####", "##### #####", "##### #####",
                                 "##### #####", " r         ", "###########"};
    const QStringList pointOrBonus{"#######", "#.r  *#", "#######"};

    QTest::newRow("normal flees a hunter that is near") << "normal" << corridor << QPoint() << "."
                                                        << "."
                                                        << ">" << false;
    QTest::newRow("hard flees a hunter that is near") << "hard" << corridor << QPoint() << "."
                                                      << "."
                                                      << ">" << false;
    QTest::newRow("normal flees a hunter behind a long wall") << "normal" << wallBetween << QPoint() << "."
                                                              << "."
                                                              << "<" << false;
    QTest::newRow("hard goes by the ways: the hunter behind a long wall is far")
        << "hard" << wallBetween << QPoint() << "."
        << "."
        << ">" << false;
    QTest::newRow("normal may flee into a dead end") << "normal" << deadEndBeside << QPoint() << "."
                                                     << "."
                                                     << ">^" << false;
    QTest::newRow("hard flees where it has room") << "hard" << deadEndBeside << QPoint() << "."
                                                  << "."
                                                  << ">" << false;
    QTest::newRow("normal does not see far prey") << "normal" << preyComing << QPoint() << "."
                                                  << "v"
                                                  << "<>" << false;
    QTest::newRow("hard heads off the prey where its way leads") << "hard" << preyComing << QPoint() << "."
                                                                 << "v"
                                                                 << ">" << false;
    QTest::newRow("normal takes the nearer point") << "normal" << pointOrBonus << QPoint() << "."
                                                   << "."
                                                   << "<" << false;
    QTest::newRow("hard weighs a bonus point against a nearer point") << "hard" << pointOrBonus << QPoint() << "."
                                                                      << "."
                                                                      << ">" << false;
    QTest::newRow("hard never steps into another colour's block")
        << "hard" << QStringList{"#B#", "#r ", "###"} << QPoint(2, 2) << "^"
        << "."
        << ">" << false;
    QTest::newRow("hard may pass its own block") << "hard" << QStringList{"#R#", "#r#", "###"} << QPoint(2, 2) << "."
                                                 << "."
                                                 << "^" << false;
    QTest::newRow("hard boxed in writes nothing") << "hard" << QStringList{"#B#", "Gr#", "#Y#"} << QPoint(2, 2) << "<"
                                                  << "."
                                                  << "" << true;

    // Easy steps only where normal may step, but now and then late, and
    // now and then into any open way.
    QTest::newRow("easy in a dead end") << "easy" << QStringList{"###", "#r ", "###"} << QPoint() << "."
                                        << "."
                                        << ">" << true;
    QTest::newRow("easy never steps into another colour's block")
        << "easy" << QStringList{"#B#", "#r ", "###"} << QPoint(2, 2) << "^"
        << "."
        << ">" << true;
    QTest::newRow("easy boxed in writes nothing") << "easy" << QStringList{"#B#", "Gr#", "#Y#"} << QPoint(2, 2) << "<"
                                                  << "."
                                                  << "" << true;
    QTest::newRow("easy blunders toward a hunter now and then")
        << "easy" << QStringList{"#####", "g r  ", "#####"} << QPoint(0, 2) << "."
        << "."
        << "<>" << true;
}

void TestServerBot::levels()
{
    QFETCH(QString, level);
    QFETCH(QStringList, rows);
    QFETCH(QPoint, origin);
    QFETCH(QString, current);
    QFETCH(QString, preyGoing);
    QFETCH(QString, allowed);
    QFETCH(bool, mayWait);

    TestServer server;
    QVERIFY(botLevelFromName(level, &server.settings.botLevel));
    server.load(rows, RedEatsBlueGreenEatsRed, origin);
    Actor *red = server.figure(Color::Red);
    QVERIFY(red);
    red->setDirection(directionOf(current.at(0)));
    if (Actor *blue = server.figure(Color::Blue))
        blue->setDirection(directionOf(preyGoing.at(0)));

    QSet<int> seen;
    for (int i = 0; i < 200; ++i) {
        server.actorMovements[Color::Red] = Direction::None;
        server.botCalculate(red);
        const Direction chosen = server.actorMovements.value(Color::Red);
        if (chosen == Direction::None) {
            QVERIFY2(mayWait, "the bot wrote nothing");
            continue;
        }
        bool ok = false;
        for (QChar arrow : allowed)
            ok = ok || directionOf(arrow) == chosen;
        QVERIFY2(ok, qPrintable(QStringLiteral("chose %1").arg(int(chosen))));
        seen.insert(int(chosen));
    }
    QCOMPARE(seen.size(), allowed.size());
}

void TestServerBot::hunterThatMovesFirst_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("allowed");
    QTest::newRow("normal turns off as well") << "normal"
                                              << ">^";
    QTest::newRow("hard runs straight on") << "hard"
                                           << ">";
}

// Red, right behind the yellow bot, moves first: it steps into yellow's
// cell before yellow leaves it, and catches it there unless both go the
// same way. Both ways out are open to the field above and to the right.
void TestServerBot::hunterThatMovesFirst()
{
    QFETCH(QString, level);
    QFETCH(QString, allowed);
    TestServer server;
    QVERIFY(botLevelFromName(level, &server.settings.botLevel));
    server.load({"### ###", "  ry   ", "#######"}, {Color::Red, Color::Yellow}, QPoint(0, 5));
    Actor *yellow = server.figure(Color::Yellow);
    server.figure(Color::Red)->setDirection(Direction::Right);

    QSet<int> seen;
    for (int i = 0; i < 100; ++i) {
        server.actorMovements[Color::Yellow] = Direction::None;
        server.botCalculate(yellow);
        const Direction chosen = server.actorMovements.value(Color::Yellow);
        bool ok = false;
        for (QChar arrow : allowed)
            ok = ok || directionOf(arrow) == chosen;
        QVERIFY2(ok, qPrintable(QStringLiteral("chose %1").arg(int(chosen))));
        seen.insert(int(chosen));
    }
    QCOMPARE(seen.size(), allowed.size());
}

// An easy bot that stands still in a dead end takes the way out only on
// some ticks: the others it lets pass, as if it had not looked.
void TestServerBot::easyLooksUpOnEveryOtherTick()
{
    TestServer server;
    server.settings.botLevel = BotLevel::Easy;
    server.load({"###", "#r ", "###"}, RedEatsBlueGreenEatsRed);
    Actor *red = server.figure(Color::Red);
    int looked = 0;
    const int runs = 2000;
    for (int i = 0; i < runs; ++i) {
        server.actorMovements.remove(Color::Red);
        server.botCalculate(red);
        looked += server.actorMovements.contains(Color::Red);
    }
    QVERIFY2(looked > runs * 0.43 && looked < runs * 0.57, qPrintable(QString::number(looked)));
}

// The bots of one tick choose on one look at the maze: the same as each
// choosing alone, with the same draws.
void TestServerBot::hardBotsOfATickShareTheirLook()
{
    const QStringList rows{"  .  *    ", " #### ### ", " r  g  b y", " ## ##### ", "   .      "};
    const QList<Color> order{Color::Red, Color::Blue, Color::Green, Color::Yellow};
    TestServer together;
    TestServer alone;
    for (TestServer *server : {&together, &alone}) {
        server->settings.botLevel = BotLevel::Hard;
        server->load(rows, order, QPoint(3, 4));
        server->seatTable.setBots(order);
    }
    for (int step = 0; step < 20; ++step) {
        together.moveBots();
        for (Color color : order)
            alone.botCalculate(alone.figure(color));
        QCOMPARE(together.actorMovements, alone.actorMovements);
        together.step();
        alone.step();
    }
    QCOMPARE(together.gameRandom.fraction(), alone.gameRandom.fraction());
}

QTEST_MAIN(TestServerBot)
#include "tst_serverbot.moc"
