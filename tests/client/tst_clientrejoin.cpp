// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "fixtures/clientprobe.h"
#include "fixtures/fakeserver.h"
#include "fixtures/fakeserverwindow.h"
#include "mainwidget/mainwidget.h"
#include "model/actor.h"
#include "model/map.h"
#include "net/disconnectreason.h"

#include <QPushButton>
#include <QtTest>

#include <enet/enet.h>

using namespace ClientProbe;

namespace {

const QString Lost = QStringLiteral("Connection to the server was lost");
const QByteArray Token("0123456789abcdef");

QByteArray initOf(quint32 color, const QByteArray &token = QByteArray(), bool spectator = false)
{
    ProtoBuf::Init message;
    message.set_color(color);
    message.set_maxplayers(3);
    if (!token.isEmpty())
        message.set_rejoin_token(token.toStdString());
    if (spectator)
        message.set_spectator(true);
    return FakeServer::encode(message);
}

// A round under way: a block, a point and the three figures.
QByteArray runningRound(quint32 pauseLeft, const QList<quint32> &gamePoints = {0, 0, 0})
{
    ProtoBuf::MapUpdate update = FakeServer::update({10, 20, 30}, gamePoints, {1, 2, 4, 1});
    update.set_field(0, Cell::Block);
    update.set_field(1, Cell::Point);
    update.set_field(1 * MapHeight + 1, Cell::Actor | 1);
    update.set_field(3 * MapHeight + 1, Cell::Actor | 2);
    update.set_field(5 * MapHeight + 1, Cell::Actor | 4);
    update.set_round_in_progress(true);
    update.set_opening_pause_left(pauseLeft);
    return FakeServer::encode(update);
}

int actorCount(QWidget *widget)
{
    int count = 0;
    for (QGraphicsItem *item : scene(widget)->items())
        count += item->type() == Actor::Type;
    return count;
}

// The notice over the maze that the server's updates stopped, when shown.
QString interruptionNotice(QWidget *widget)
{
    auto *notice = widget->findChild<QLabel *>(QStringLiteral("interruptionNotice"));
    return notice && notice->isVisible() ? notice->text() : QString();
}

QPushButton *rejoinButton(QWidget *widget)
{
    for (QPushButton *button : widget->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Rejoin"))
            return button;
    }
    return nullptr;
}

} // namespace

class TestClientRejoin : public QObject, private FakeServerWindow
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void spectatorWatches();
    void spectatorVerdict_data();
    void spectatorVerdict();
    void runningRoundIsShownAtOnce_data();
    void runningRoundIsShownAtOnce();
    void ending_data();
    void ending();
    void lostConnectionIsRejoinedWithTheToken();
    void lostGameComesBackOnceItsServerIs_data();
    void lostGameComesBackOnceItsServerIs();
    void silenceIsShownUntilUpdatesComeBack();
    void tokenGoesOnlyToItsServer();
    void refusalIsExplained();
};

void TestClientRejoin::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    AudioManager::instance();
}

void TestClientRejoin::init()
{
    openWindow();
}

void TestClientRejoin::cleanup()
{
    closeWindow();
}

void TestClientRejoin::spectatorWatches()
{
    QSignalSpy watching(widget, &MainWidget::watchingChanged);
    connectWidget(initOf(0, QByteArray(), true));
    QCOMPARE(watching.count(), 1);
    QCOMPARE(watching.at(0).at(0).toBool(), true);
    QCOMPARE(playerRow(widget), QStringList({"Watching", "Player 1", "Player 2", "Player 3"}));

    server->send(runningRound(0));
    QTRY_COMPARE(actorCount(widget), 3);
    QCOMPARE(score(widget, 2, 0), QStringLiteral("30"));
    // Its keys would steer nothing: none is sent.
    for (int key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_D}) {
        QTest::keyPress(widget, Qt::Key(key));
        QTest::keyRelease(widget, Qt::Key(key));
    }
    QTest::qWait(300);
    QCOMPARE(server->introductions(), QList<QByteArray>{QByteArray()});
    QCOMPARE(server->directions(), QList<quint32>());
}

void TestClientRejoin::spectatorVerdict_data()
{
    QTest::addColumn<QList<quint32>>("gamePoints");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("one winner") << QList<quint32>{100, 300, 200} << "Player 2 won!";
    QTest::newRow("a tie") << QList<quint32>{300, 100, 300} << "Player 1 and Player 3 won!";
}

void TestClientRejoin::spectatorVerdict()
{
    QFETCH(QList<quint32>, gamePoints);
    QFETCH(QString, verdict);
    connectWidget(initOf(0, QByteArray(), true));
    server->send(runningRound(0, gamePoints));
    QTRY_COMPARE(score(widget, 1, 1), QString::number(gamePoints.at(1)));
    server->disconnectClient(disconnectData(DisconnectReason::GameOver));
    QTRY_COMPARE(endText(widget), verdict);
}

void TestClientRejoin::runningRoundIsShownAtOnce_data()
{
    QTest::addColumn<int>("pauseLeft");
    QTest::newRow("figures already moving") << 0;
    QTest::newRow("in the opening pause") << 800;
}

void TestClientRejoin::runningRoundIsShownAtOnce()
{
    QFETCH(int, pauseLeft);
    connectWidget(initOf(2, Token));
    server->send(runningRound(quint32(pauseLeft)));
    QTRY_COMPARE(actorCount(widget), 3);
    // The round goes on: no new round's full pause.
    for (QTimer *pause : openingPauses(widget))
        QVERIFY(!pause->isActive());
    if (pauseLeft == 0) {
        QCOMPARE(overlayText(widget), QString());
    } else {
        QVERIFY(overlayText(widget).contains(QStringLiteral("Your Chompo")));
        QTRY_COMPARE_WITH_TIMEOUT(overlayText(widget), QString(), pauseLeft + 500);
    }
    // Play goes on: a key is sent at once.
    QTest::keyPress(widget, Qt::Key_Left);
    QTRY_COMPARE(server->directions().value(0), 1024u);
}

void TestClientRejoin::ending_data()
{
    QTest::addColumn<quint32>("data");
    QTest::addColumn<int>("silence");
    QTest::addColumn<bool>("lost");
    QTest::newRow("game over") << disconnectData(DisconnectReason::GameOver) << 2300 << false;
    QTest::newRow("an older server's end, right after its last update") << 0u << 0 << false;
    QTest::newRow("a time-out after seconds of silence") << 0u << 2300 << true;
}

void TestClientRejoin::ending()
{
    QFETCH(quint32, data);
    QFETCH(int, silence);
    QFETCH(bool, lost);
    connectWidget(initOf(1, Token));
    server->send(runningRound(0, {50, 0, 0}));
    QTRY_COMPARE(actorCount(widget), 3);
    QTest::qWait(silence);
    QSignalSpy connected(widget, &MainWidget::connected);
    server->disconnectClient(data);
    QTRY_COMPARE(connected.count(), 1);
    QCOMPARE(endText(widget), lost ? Lost : QStringLiteral("You won!"));
    QPushButton *button = rejoinButton(widget);
    QVERIFY(button);
    QCOMPARE(button->isVisible(), lost);
}

void TestClientRejoin::lostConnectionIsRejoinedWithTheToken()
{
    connectWidget(initOf(1, Token));
    server->send(runningRound(0));
    QTRY_COMPARE(actorCount(widget), 3);
    QTest::qWait(2300);
    QSignalSpy connected(widget, &MainWidget::connected);
    server->disconnectClient();
    QTRY_COMPARE(connected.count(), 1);
    QCOMPARE(overlayText(widget).trimmed(), Lost);

    // Tried once by itself within a few seconds, with the seat's token.
    server->setInit(initOf(1, "fedcba9876543210"));
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, 5000);
    QCOMPARE(connected.at(1).at(0).toBool(), true);
    QCOMPARE(server->introductions(), QList<QByteArray>({QByteArray(), Token}));
    QVERIFY(catcher->boxes.isEmpty());
    server->send(runningRound(0));
    QTRY_COMPARE(actorCount(widget), 3);
    QCOMPARE(overlayText(widget), QString());
}

void TestClientRejoin::lostGameComesBackOnceItsServerIs_data()
{
    QTest::addColumn<bool>("click");
    QTest::newRow("by the Rejoin button") << true;
    QTest::newRow("by the tries that go on by themselves") << false;
}

void TestClientRejoin::lostGameComesBackOnceItsServerIs()
{
    QFETCH(bool, click);
    const quint16 port = server->port();
    connectWidget(initOf(1, Token));
    server->send(runningRound(0));
    QTRY_COMPARE(actorCount(widget), 3);
    QTest::qWait(2300);
    QSignalSpy connected(widget, &MainWidget::connected);
    server->disconnectClient();
    QTRY_COMPARE(connected.count(), 1);
    // The server is gone before the first automatic try, and stays away
    // for it and the wait after it.
    delete server;
    server = nullptr;
    QTest::qWait(2000 + 6500);
    QCOMPARE(connected.count(), 1);
    QVERIFY(catcher->boxes.isEmpty());
    QPushButton *button = rejoinButton(widget);
    QVERIFY(button && button->isVisible());
    QCOMPARE(overlayText(widget).trimmed(), Lost);

    // Back on the same port: the player comes back, once.
    server = new FakeServer;
    QVERIFY(server->open(port));
    server->setInit(initOf(1, Token));
    if (click)
        QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, 8000);
    QCOMPARE(connected.at(1).at(0).toBool(), true);
    QCOMPARE(server->introductions(), QList<QByteArray>{Token});
    QVERIFY(catcher->boxes.isEmpty());
}

void TestClientRejoin::silenceIsShownUntilUpdatesComeBack()
{
    connectWidget(initOf(1, Token));
    // Waiting for the players is quiet.
    QTest::qWait(1500);
    QCOMPARE(interruptionNotice(widget), QString());

    // Counted from before the update: the silence begins once it is there.
    QElapsedTimer silence;
    silence.start();
    server->send(runningRound(0));
    QTRY_COMPARE(actorCount(widget), 3);
    QTRY_COMPARE_WITH_TIMEOUT(interruptionNotice(widget), QStringLiteral("Connection interrupted…"), 3000);
    QVERIFY2(silence.elapsed() >= 1000, qPrintable(QString::number(silence.elapsed())));
    // The maze stays under the notice.
    QCOMPARE(actorCount(widget), 3);

    server->send(FakeServer::encode(FakeServer::update({0, 0, 0}, {0, 0, 0})));
    QTRY_COMPARE(interruptionNotice(widget), QString());
    QVERIFY(server->hasClient());
}

void TestClientRejoin::tokenGoesOnlyToItsServer()
{
    connectWidget(initOf(1, Token));
    FakeServer other;
    QVERIFY(other.open());
    other.setInit(initOf(2));
    widget->doConnect(QStringLiteral("127.0.0.1"), other.port());
    QTRY_COMPARE(other.introductions(), QList<QByteArray>{QByteArray()});
    QVERIFY(catcher->boxes.isEmpty());
}

void TestClientRejoin::refusalIsExplained()
{
    server->setInit(QByteArray());
    server->disconnectClient(disconnectData(DisconnectReason::NoSeatLeft));
    widget->doConnect(QStringLiteral("127.0.0.1"), server->port());
    QTRY_COMPARE(
        catcher->boxes,
        QStringList{"Error|Failed to connect to server\nThe game has no seat and no place to watch left.|critical"});
    QVERIFY(!scoreBox(widget, 0));
}

QTEST_MAIN(TestClientRejoin)
#include "tst_clientrejoin.moc"
