#include <QtTest>

#include <QGraphicsView>
#include <QGroupBox>

#include <enet/enet.h>

#include "audio/audiomanager.h"
#include "fixtures/clientprobe.h"
#include "fixtures/messageboxcatcher.h"
#include "fixtures/serverprocess.h"
#include "fixtures/steering.h"
#include "mainwidget/mainwidget.h"
#include "model/actor.h"
#include "model/block.h"

using namespace ClientProbe;

namespace {
// Steers the player's figure along the shortest way to the figure that can
// eat it, so the round ends soon instead of whenever the bots meet.
class HunterSeeker : public QObject
{
public:
    explicit HunterSeeker(QWidget *widget)
        : widget(widget)
    {
        startTimer(125);
    }

protected:
    void timerEvent(QTimerEvent *) override
    {
        const int key = keyTowardsHunter();
        if (key == heldKey)
            return;
        if (heldKey)
            QTest::keyRelease(widget, Qt::Key(heldKey));
        heldKey = key;
        if (key)
            QTest::keyPress(widget, Qt::Key(key));
    }

private:
    int keyTowardsHunter() const
    {
        SceneHolder *holder = ClientProbe::scene(widget);
        if (!holder)
            return 0;
        const QList<Color> &order = holder->eatingOrder();
        Color hunter = Color::None;
        for (int i = 0; i + 1 < order.size(); ++i) {
            if (order.at(i + 1) == holder->ownColor())
                hunter = order.at(i);
        }
        bool wall[MAP_WIDTH][MAP_HEIGHT] = {};
        QPoint own(-1, -1);
        QPoint target(-1, -1);
        const QList<QGraphicsItem *> items = holder->items();
        for (QGraphicsItem *item : items) {
            const QPoint cell = SceneHolder::posToCell(qRound(item->x()), qRound(item->y()));
            if (cell.x() >= MAP_WIDTH || cell.y() >= MAP_HEIGHT)
                continue;
            if (item->type() == Block::Type && static_cast<Block *>(item)->color() == Color::None)
                wall[cell.x()][cell.y()] = true;
            if (item->type() == Actor::Type) {
                const Color color = static_cast<Actor *>(item)->color();
                if (color == holder->ownColor())
                    own = cell;
                else if (color == hunter)
                    target = cell;
            }
        }
        if (own.x() < 0 || target.x() < 0 || own == target)
            return 0;

        switch (firstStepTowards(own, target, [&wall](const QPoint &cell) { return wall[cell.x()][cell.y()]; })) {
        case Direction::Left: return Qt::Key_Left;
        case Direction::Right: return Qt::Key_Right;
        case Direction::Up: return Qt::Key_Up;
        case Direction::Down: return Qt::Key_Down;
        default: return 0;
        }
    }

    QWidget *widget;
    int heldKey = 0;
};
}

// A whole game against the real server, to its end, the player running
// into the figure that hunts it.
class TestClientGameOver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void serverEndingTheGameShowsTheVerdict();
};

void TestClientGameOver::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    AudioManager::instance();
}

void TestClientGameOver::serverEndingTheGameShowsTheVerdict()
{
    MessageBoxCatcher catcher;
    MainWidget game;
    MainWidget *widget = &game;
    widget->show();
    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "4", "--bots", "3", "--rounds", "1"}));
    QSignalSpy connected(widget, &MainWidget::connected);
    widget->doConnect(QStringLiteral("127.0.0.1"), server.port());
    QTRY_VERIFY(overlayText(widget).contains(QStringLiteral("Your Chompo")));

    HunterSeeker seeker(widget);
    QTRY_VERIFY_WITH_TIMEOUT(connected.count() == 2, 120000);
    QCOMPARE(connected.at(1).at(0).toBool(), false);
    QVERIFY2(server.waitForExit(10000), qPrintable(server.output()));
    QCOMPARE(server.exitCode(), 0);

    uint best = 0;
    for (int seat = 1; seat < 4; ++seat)
        best = qMax(best, score(widget, seat, 1).toUInt());
    const bool won = score(widget, 0, 1).toUInt() >= best;
    QCOMPARE(overlayText(widget).trimmed(), won ? QStringLiteral("You won!") : QStringLiteral("You lost!"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(widget->findChildren<QGroupBox *>().size(), 4);
    QCOMPARE(widget->findChildren<QGraphicsView *>().size(), 1);
    QVERIFY(catcher.boxes.isEmpty());
}

QTEST_MAIN(TestClientGameOver)
#include "tst_clientgameover.moc"
