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

    QTest::newRow("dead end, standing") << QStringList{"###", "#r ", "###"} << QPoint() << "." << ">";
    QTest::newRow("dead end, already on its way") << QStringList{"###", "#r ", "###"} << QPoint() << ">" << "";
    QTest::newRow("top row never goes up") << QStringList{"   ", " r ", "   "} << QPoint(4, -1) << "." << "<>v";
    QTest::newRow("column 34 never goes right") << QStringList{" ", "r", " "} << QPoint(34, 4) << "." << "<^v";
    QTest::newRow("top left corner") << QStringList{"r ", "  "} << QPoint() << "." << ">v";
    QTest::newRow("bottom right corner") << QStringList{"  ", " r"} << QPoint(33, 15) << "." << "<^";
    QTest::newRow("boxed in by walls and other colours' blocks")
        << QStringList{"#B#", "Gr#", "#Y#"} << QPoint(2, 2) << "<" << "";
    QTest::newRow("another colour's block is a wall") << QStringList{"#B#", "#r ", "###"} << QPoint(2, 2) << "^" << ">";
    QTest::newRow("own block is a way") << QStringList{"#R#", "#r#", "###"} << QPoint(2, 2) << "." << "^";
    QTest::newRow("enemy 3 cells away counts")
        << QStringList{"#######", "g  r   ", "#######"} << QPoint(0, 2) << "<" << ">";
    QTest::newRow("enemy 4 cells away is ignored")
        << QStringList{"########", "g   r   ", "########"} << QPoint(0, 2) << "<" << "";
    QTest::newRow("corridor, enemy 2 cells left") << QStringList{"#####", "g r  ", "#####"} << QPoint(0, 2) << "." << ">";
    QTest::newRow("open above and below, enemy 2 cells left")
        << QStringList{"     ", "g r  ", "     "} << QPoint(0, 2) << "." << ">^v";
    QTest::newRow("fleeing into the own block scores best")
        << QStringList{"### #", "g  rR", "#####"} << QPoint(0, 2) << "." << ">";
    QTest::newRow("food 3 cells away draws it")
        << QStringList{"#######", "  r  b ", "#######"} << QPoint(0, 2) << "<" << ">";
    QTest::newRow("food 4 cells away is ignored")
        << QStringList{"########", "  r   b ", "########"} << QPoint(0, 2) << "<" << "";
    QTest::newRow("bonus point beats points") << QStringList{" . ", " r*", " . "} << QPoint(2, 2) << "^" << ">";
    QTest::newRow("keeps a direction that scores as well as the bonus")
        << QStringList{" * ", " r*", "   "} << QPoint(2, 2) << "^" << "";
    QTest::newRow("a point beats an empty cell") << QStringList{"   ", " r.", "   "} << QPoint(2, 2) << "^" << ">";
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

QTEST_MAIN(TestServerBot)
#include "tst_serverbot.moc"
