// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "audio/fakeaudioplayer.h"
#include "fixtures/clientprobe.h"
#include "fixtures/fakeserver.h"
#include "fixtures/fakeserverwindow.h"
#include "fixtures/messagelog.h"
#include "mainwidget/celebratingfigure.h"
#include "mainwidget/mainwidget.h"
#include "mainwidget/resultsscreen.h"
#include "model/block.h"
#include "model/map.h"
#include "net/playername.h"
#include "servermode.h"

#include <QFontInfo>
#include <QGraphicsView>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QtTest>

#include <enet/enet.h>

using namespace ClientProbe;

Q_DECLARE_METATYPE(Color)

namespace {
const QString InvalidInit = QStringLiteral("Invalid initialize packet from server");
const QString InvalidUpdate = QStringLiteral("Invalid update packet from server");
const QString ConnectFailed = QStringLiteral("Error|Failed to connect to server|critical");

const quint32 Left = 1024, Right = 2048, Up = 4096, Down = 8192;

void placeActor(ProtoBuf::MapUpdate &update, int x, int y, quint32 colors)
{
    update.set_field(x * MapHeight + y, Cell::Actor | colors);
}

// The first update of a round with the figures of the first three seats.
QByteArray roundStart(const QList<quint32> &gamePoints = {0, 0, 0}, const QList<quint32> &order = {1, 2, 4, 1})
{
    ProtoBuf::MapUpdate update = FakeServer::update({0, 0, 0}, gamePoints, order);
    placeActor(update, 0, 0, 1);
    placeActor(update, 0, 2, 2);
    placeActor(update, 0, 4, 4);
    return FakeServer::encode(update);
}

QByteArray scores(const QList<quint32> &round, const QList<quint32> &game)
{
    return FakeServer::encode(FakeServer::update(round, game));
}

// The cue drawn over the cell's block, if there is one.
const Block *cueAt(QWidget *widget, int x, int y)
{
    const QList<QGraphicsItem *> items = scene(widget)->items(QRectF(SceneHolder::cellToPos(x, y), QSizeF(16, 16)));
    for (const QGraphicsItem *item : items) {
        if (item->type() == Block::Type && item->zValue() > 0)
            return static_cast<const Block *>(item);
    }
    return nullptr;
}

// The maze's own item in the cell: what the game goes by.
Color mazeBlockColor(QWidget *widget, int x, int y)
{
    const QList<QGraphicsItem *> items = scene(widget)->items(QRectF(SceneHolder::cellToPos(x, y), QSizeF(16, 16)));
    for (const QGraphicsItem *item : items) {
        if (item->type() == Block::Type && item->zValue() == 0)
            return static_cast<const Block *>(item)->color();
    }
    return Color::None;
}

// An update of play: red stands in its cell; score marks the update, so
// that a test can wait until it has been shown.
ProtoBuf::MapUpdate playUpdate(quint32 score)
{
    ProtoBuf::MapUpdate update = FakeServer::update({score, 0, 0}, {0, 0, 0});
    placeActor(update, 0, 0, 1);
    return update;
}

void addCountdown(google::protobuf::RepeatedPtrField<ProtoBuf::BlockCountdown> *countdowns, int x, int y, quint32 ticks,
                  quint32 color)
{
    ProtoBuf::BlockCountdown *countdown = countdowns->Add();
    countdown->set_cell(static_cast<quint32>(x * MapHeight + y));
    countdown->set_ticks(ticks);
    countdown->set_color(color);
}

int keyCode(const QString &name)
{
    static const QHash<QString, int> keys{{"Left", Qt::Key_Left},   {"Right", Qt::Key_Right}, {"Up", Qt::Key_Up},
                                          {"Down", Qt::Key_Down},   {"A", Qt::Key_A},         {"D", Qt::Key_D},
                                          {"W", Qt::Key_W},         {"S", Qt::Key_S},         {"X", Qt::Key_X},
                                          {"Space", Qt::Key_Space}, {"Enter", Qt::Key_Return}};
    return keys.value(name);
}

// "+Up" presses Up, "-Up" releases it; a trailing "*" marks the event as
// repeated by the keyboard while the key is held.
void sendKeys(QWidget *widget, const QStringList &steps)
{
    for (QString step : steps) {
        const QEvent::Type type = step.startsWith('+') ? QEvent::KeyPress : QEvent::KeyRelease;
        const bool repeated = step.endsWith('*');
        step = step.mid(1, step.size() - (repeated ? 2 : 1));
        QKeyEvent event(type, keyCode(step), Qt::NoModifier, QString(), repeated);
        QApplication::sendEvent(widget, &event);
    }
}
}

class TestMainWidget : public QObject, private FakeServerWindow
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void keyWithoutPeerIsSentWhenPlayStarts();
    void openingPauseRestartsWithEveryRoundStart();
    void openingPauseLastsAsLongAsTheServers();
    void playerRowStartsWithOwnColour_data();
    void playerRowStartsWithOwnColour();
    void clickedScoreBoxStaysChecked();
    void verdict_data();
    void verdict();
    void endingFollowsTheServersReason_data();
    void endingFollowsTheServersReason();
    void nameIsSentAfterInit();
    void namesFromTheServer_data();
    void namesFromTheServer();
    void wideNamesAreCutShort_data();
    void wideNamesAreCutShort();
    void rejectedInit_data();
    void rejectedInit();
    void rejectedUpdate_data();
    void rejectedUpdate();
    void oddEatingOrder_data();
    void oddEatingOrder();
    void failedReconnectEndsTheOldConnection();
    void blockFlashesBeforeItTurnsDeadly();
    void compactUpdatesChangeTheirCells();
    void resultsScreen_data();
    void resultsScreen();
    void textGrowsWithTheMaze_data();
    void textGrowsWithTheMaze();

private:
    // A widget connected to a fake server that seats it with color.
    void connectWidget(quint32 color = 1, quint32 seats = 3);

    MessageLog *log = nullptr;
};

void TestMainWidget::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    AudioManager::instance();
}

void TestMainWidget::init()
{
    log = new MessageLog;
    openWindow();
}

void TestMainWidget::cleanup()
{
    closeWindow();
    delete log;
    log = nullptr;
}

void TestMainWidget::connectWidget(quint32 color, quint32 seats)
{
    FakeServerWindow::connectWidget(FakeServer::init(color, seats));
}

void TestMainWidget::keys_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<quint32>>("sent");

    QTest::newRow("each new direction is sent") << QStringList{"+Left", "+Up"} << QList<quint32>{Left, Up};
    QTest::newRow("letters steer too") << QStringList{"+A", "+D", "+W", "+S"} << QList<quint32>{Left, Right, Up, Down};
    QTest::newRow("repeated presses send nothing")
        << QStringList{"+Left", "+Left*", "+Left*", "-Left*", "+Left*"} << QList<quint32>{Left};
    QTest::newRow("repeats of a key held past another's release send nothing")
        << QStringList{"+Left", "+Up", "-Up", "-Left*", "+Left*"} << QList<quint32>{Left, Up};
    QTest::newRow("a release sends nothing, the same key then again")
        << QStringList{"+Left", "-Left", "+Left"} << QList<quint32>{Left, Left};
    QTest::newRow("releasing any key lets go of the direction")
        << QStringList{"+Left", "+Up", "-Left", "+Up"} << QList<quint32>{Left, Up, Up};
    QTest::newRow("a repeated release keeps the direction") << QStringList{"+Up", "-Up*", "+Up"} << QList<quint32>{Up};
    QTest::newRow("other keys neither send nor let go")
        << QStringList{"+Up", "+X", "+Space", "+Enter", "+Up"} << QList<quint32>{Up};
    QTest::newRow("the same direction from another key is not sent again")
        << QStringList{"+Left", "+A"} << QList<quint32>{Left};
}

void TestMainWidget::keys()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<quint32>, sent);
    connectWidget();

    // A final fresh direction marks the end: everything before it has arrived.
    sendKeys(widget, steps + QStringList{"-Space", "+Down"});
    sent.append(Down);
    QTRY_COMPARE(server->directions().size(), sent.size());
    QCOMPARE(server->directions(), sent);
}

void TestMainWidget::keyWithoutPeerIsSentWhenPlayStarts()
{
    sendKeys(widget, {"+Left"});

    connectWidget();
    QVERIFY(QMetaObject::invokeMethod(widget, "startGame"));
    QTRY_COMPARE(server->directions(), QList<quint32>{Left});
}

void TestMainWidget::openingPauseRestartsWithEveryRoundStart()
{
    connectWidget();
    QCOMPARE(overlayText(widget).trimmed(), QStringLiteral("Waiting for other Players..."));

    // A key pressed in the pause goes out at once.
    sendKeys(widget, {"+Up"});
    QTRY_COMPARE(server->directions(), QList<quint32>{Up});

    server->send(roundStart());
    QTRY_VERIFY(overlayText(widget).contains(QStringLiteral("Your Chompo")));
    QElapsedTimer sinceFirstStart;
    sinceFirstStart.start();

    QTest::qWait(2000);
    server->send(roundStart({10, 0, 0}));
    QTRY_COMPARE(score(widget, 0, 1), QStringLiteral("10"));
    QElapsedTimer sinceSecondStart;
    sinceSecondStart.start();

    // One pause, restarted: nothing left behind by the first round start.
    const QList<QTimer *> pauses = openingPauses(widget);
    QCOMPARE(pauses.size(), 1);
    QVERIFY(pauses.first()->isActive());
    // As long as the server's pause: a coarse timer may end it early.
    QCOMPARE(pauses.first()->timerType(), Qt::PreciseTimer);
    QVERIFY(pauses.first()->remainingTime() > 4000);

    // The first pause would have ended by now.
    QTest::qWait(4800 - int(sinceFirstStart.elapsed()));
    QCOMPARE(server->directions(), QList<quint32>{Up});
    QVERIFY(overlayText(widget).contains(QStringLiteral("Your Chompo")));

    // The held key is sent again when play starts, and the overlay goes.
    QTRY_COMPARE_WITH_TIMEOUT(server->directions(), (QList<quint32>{Up, Up}), 4000);
    QVERIFY(sinceSecondStart.elapsed() >= 4400);
    QCOMPARE(overlayText(widget), QString());
}

void TestMainWidget::openingPauseLastsAsLongAsTheServers()
{
    // The server's pause is its silent round-start sound.
    serverMode = true;
    FakeAudioPlayer serverSound;
    serverSound.play(nullptr, AudioManager::soundLength(AudioManager::RoundStart));
    serverMode = false;
    const QTimer *serverPause = serverSound.findChild<QTimer *>();
    QVERIFY(serverPause && serverPause->isActive());

    connectWidget();
    server->send(roundStart());
    QTRY_VERIFY(overlayText(widget).contains(QStringLiteral("Your Chompo")));
    QList<QTimer *> started;
    const QList<QTimer *> timers = widget->findChildren<QTimer *>();
    for (QTimer *timer : timers) {
        if (timer->isSingleShot() && timer->isActive())
            started << timer;
    }
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first()->interval(), serverPause->interval());
}

void TestMainWidget::playerRowStartsWithOwnColour_data()
{
    QTest::addColumn<quint32>("color");
    QTest::addColumn<quint32>("seats");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("red of three") << 1u << 3u << QStringList{"Player 1", "Player 2", "Player 3"};
    QTest::newRow("blue of two") << 2u << 2u << QStringList{"Player 2", "Player 1"};
    QTest::newRow("blue of three, high bits dropped") << 0x12u << 3u << QStringList{"Player 2", "Player 1", "Player 3"};
    QTest::newRow("yellow of four") << 8u << 4u << QStringList{"Player 4", "Player 1", "Player 2", "Player 3"};
}

void TestMainWidget::playerRowStartsWithOwnColour()
{
    QFETCH(quint32, color);
    QFETCH(quint32, seats);
    QFETCH(QStringList, titles);
    connectWidget(color, seats);

    QCOMPARE(playerRow(widget), titles);
    for (quint32 seat = 0; seat < seats; ++seat) {
        QCOMPARE(score(widget, seat, 0), QStringLiteral("0"));
        QCOMPARE(score(widget, seat, 1), QStringLiteral("0"));
    }

    // Scores still go by seat, whatever the order on screen.
    QList<quint32> round, game;
    for (quint32 seat = 0; seat < seats; ++seat) {
        round.append(11 * (seat + 1));
        game.append(111 * (seat + 1));
    }
    server->send(scores(round, game));
    QTRY_COMPARE(score(widget, 0, 1), QStringLiteral("111"));
    for (quint32 seat = 0; seat < seats; ++seat) {
        QCOMPARE(score(widget, seat, 0), QString::number(round.at(seat)));
        QCOMPARE(score(widget, seat, 1), QString::number(game.at(seat)));
    }
}

void TestMainWidget::clickedScoreBoxStaysChecked()
{
    connectWidget();
    QGroupBox *box = scoreBox(widget, 1);
    QVERIFY(box->isChecked());

    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.features = QStyleOptionFrame::None;
    option.state |= QStyle::State_On;
    const QRect indicator
        = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box);
    QVERIFY(indicator.isValid());

    QSignalSpy clicked(box, &QGroupBox::clicked);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
    QCOMPARE(clicked.count(), 1);
    QVERIFY(box->isChecked());
    const QList<QLabel *> labels = box->findChildren<QLabel *>();
    for (QLabel *label : labels)
        QVERIFY(label->isEnabled());
}

void TestMainWidget::verdict_data()
{
    QTest::addColumn<quint32>("color");
    QTest::addColumn<QList<quint32>>("gamePoints");
    QTest::addColumn<QString>("verdict");

    QTest::newRow("highest total") << 1u << QList<quint32>{300, 200, 100} << "You won!";
    QTest::newRow("tie with the best other") << 1u << QList<quint32>{200, 200, 100} << "You won!";
    QTest::newRow("all zero") << 1u << QList<quint32>{0, 0, 0} << "You won!";
    QTest::newRow("one other is higher") << 1u << QList<quint32>{200, 100, 210} << "You lost!";
    QTest::newRow("own seat is not the first") << 2u << QList<quint32>{90, 100, 50} << "You won!";
    QTest::newRow("numbers, not texts, compare") << 1u << QList<quint32>{90, 100, 5} << "You lost!";
}

void TestMainWidget::verdict()
{
    QFETCH(quint32, color);
    QFETCH(QList<quint32>, gamePoints);
    QFETCH(QString, verdict);
    connectWidget(color, 3);

    server->send(scores({0, 0, 0}, gamePoints));
    QTRY_COMPARE(score(widget, 1, 1), QString::number(gamePoints.at(1)));

    QSignalSpy connected(widget, &MainWidget::connected);
    server->disconnectClient();
    QTRY_COMPARE(connected.count(), 1);
    QCOMPARE(connected.at(0).at(0).toBool(), false);
    QCOMPARE(endText(widget), verdict);

    // The finished game stays on screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(widget->findChildren<QGroupBox *>().size(), 3);
    QCOMPARE(widget->findChildren<QGraphicsView *>().size(), 1);
    QCOMPARE(score(widget, 0, 1), QString::number(gamePoints.at(0)));
}

void TestMainWidget::endingFollowsTheServersReason_data()
{
    QTest::addColumn<quint32>("data");
    QTest::addColumn<int>("silence");
    QTest::addColumn<QString>("shown");

    const QString lost = QStringLiteral("Connection to the server was lost");
    QTest::newRow("game over") << 1u << 0 << "You won!";
    QTest::newRow("game over after a pause") << 1u << 2500 << "You won!";
    QTest::newRow("shut down") << 2u << 0 << "The server was shut down";
    QTest::newRow("no reason right after an update, as old servers end") << 0u << 0 << "You won!";
    QTest::newRow("no reason after seconds of silence, as a time-out") << 0u << 2500 << lost;
    QTest::newRow("a reason this client does not know") << 77u << 0 << lost;
}

void TestMainWidget::endingFollowsTheServersReason()
{
    QFETCH(quint32, data);
    QFETCH(int, silence);
    QFETCH(QString, shown);
    connectWidget();
    server->send(scores({0, 0, 0}, {30, 20, 10}));
    QTRY_COMPARE(score(widget, 0, 1), QStringLiteral("30"));
    QTest::qWait(silence);

    QSignalSpy connected(widget, &MainWidget::connected);
    server->disconnectClient(data);
    QTRY_COMPARE(connected.count(), 1);
    QCOMPARE(endText(widget), shown);
}

void TestMainWidget::nameIsSentAfterInit()
{
    widget->setPlayerName(QStringLiteral("  Zoë\x01 "));
    connectWidget();
    QTRY_COMPARE(server->names(), QStringList{QStringLiteral("Zoë")});
    // The name's message steers nothing; the first key is the first wish.
    sendKeys(widget, {"+Left"});
    QTRY_COMPARE(server->directions(), QList<quint32>{Left});
}

void TestMainWidget::namesFromTheServer_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<quint32>>("gamePoints");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("verdict");

    QTest::newRow("own total highest") << QStringList{"Anna", "Bert", "Cleo"} << QList<quint32>{30, 20, 10}
                                       << QStringList{"Anna", "Bert", "Cleo"} << "You won!";
    QTest::newRow("another won") << QStringList{"Anna", "Bert", "Cleo"} << QList<quint32>{30, 20, 40}
                                 << QStringList{"Anna", "Bert", "Cleo"} << "Cleo won!";
    QTest::newRow("markup stays text") << QStringList{"Anna", "<b>Bo</b>", "Cleo"} << QList<quint32>{0, 20, 10}
                                       << QStringList{"Anna", "<b>Bo</b>", "Cleo"} << "<b>Bo</b> won!";
    QTest::newRow("fewer names than seats") << QStringList{"Anna", "Bert"} << QList<quint32>{0, 0, 10}
                                            << QStringList{"Anna", "Bert", "Player 3"} << "Player 3 won!";
    QTest::newRow("names are cleaned here too")
        << QStringList{"Anna", "Be\x1brt", "abcdefghijklmnopqrst"} << QList<quint32>{0, 20, 10}
        << QStringList{"Anna", "Bert", "abcdefghijklmnop"} << "Bert won!";
}

void TestMainWidget::namesFromTheServer()
{
    QFETCH(QStringList, names);
    QFETCH(QList<quint32>, gamePoints);
    QFETCH(QStringList, titles);
    QFETCH(QString, verdict);
    connectWidget();

    ProtoBuf::MapUpdate update = FakeServer::update({0, 0, 0}, gamePoints);
    for (const QString &name : names)
        update.add_names(name.toStdString());
    server->send(FakeServer::encode(update));
    QTRY_COMPARE(playerRow(widget), titles);
    // Later updates without names keep them.
    server->send(scores({0, 0, 0}, gamePoints));
    QSignalSpy connected(widget, &MainWidget::connected);
    server->disconnectClient(1);
    QTRY_COMPARE(connected.count(), 1);
    QCOMPARE(playerRow(widget), titles);
    QCOMPARE(endText(widget), verdict);
}

void TestMainWidget::wideNamesAreCutShort_data()
{
    QTest::addColumn<QString>("given");

    QString marks = QStringLiteral("a");
    for (int i = 0; i < 15; ++i)
        marks += QChar(0x0300 + i);
    // How wide the first two draw depends on the fonts at hand.
    QTest::newRow("16 x U+FDFD") << QString(16, QChar(0xFDFD));
    QTest::newRow("combining marks") << marks;
    QTest::newRow("wider letters than the room is made of") << QString(16, QLatin1Char('W'));
    QTest::newRow("the longest ordinary name") << QStringLiteral("abcdefghijklmnop");
}

void TestMainWidget::wideNamesAreCutShort()
{
    QFETCH(QString, given);
    // What the client keeps of a name it is sent.
    const QString name = cleanPlayerName(given);
    connectWidget();
    QGroupBox *box = scoreBox(widget, 2);
    // As wide as a box may grow: a name of ordinary letters as long as names go.
    const QFontMetrics metrics = box->fontMetrics();
    const int room = metrics.horizontalAdvance(QString(16, QLatin1Char('M')));
    box->setTitle(QString(16, QLatin1Char('M')));
    const int widest = box->minimumSizeHint().width();
    box->setTitle(QStringLiteral("Player 3"));

    ProtoBuf::MapUpdate update = FakeServer::update({0, 0, 0}, {0, 0, 10});
    for (const QString &seatName : {QStringLiteral("Anna"), QStringLiteral("Bert"), given})
        update.add_names(seatName.toStdString());
    server->send(FakeServer::encode(update));
    QTRY_VERIFY(box->title() != QStringLiteral("Player 3"));

    QVERIFY2(metrics.horizontalAdvance(box->title()) <= room, qPrintable(box->title()));
    QVERIFY(box->minimumSizeHint().width() <= widest);
    if (metrics.horizontalAdvance(name) > room) {
        QVERIFY2(box->title().endsWith(QChar(0x2026)), qPrintable(box->title()));
        QVERIFY(name.startsWith(box->title().chopped(1)));
        QCOMPARE(box->toolTip(), name);
    } else {
        QCOMPARE(box->title(), name);
        QCOMPARE(box->toolTip(), QString());
    }

    // The verdict names the whole name.
    server->disconnectClient(1);
    QTRY_COMPARE(endText(widget), name + QStringLiteral(" won!"));
}

void TestMainWidget::rejectedInit_data()
{
    QTest::addColumn<QByteArray>("init");
    QTest::addColumn<bool>("warned");

    ProtoBuf::Init colorOnly;
    colorOnly.set_color(1);

    QTest::newRow("no seats") << FakeServer::init(1, 0) << true;
    QTest::newRow("five seats") << FakeServer::init(1, 5) << true;
    QTest::newRow("no colour") << FakeServer::init(0, 3) << true;
    QTest::newRow("colour without low bits") << FakeServer::init(0x30, 3) << true;
    QTest::newRow("colour of a seat the game lacks") << FakeServer::init(8, 3) << true;
    QTest::newRow("two colours") << FakeServer::init(3, 3) << true;
    QTest::newRow("missing seat count") << FakeServer::encode(colorOnly) << true;
    QTest::newRow("not a message") << QByteArray("\xff\xff\xff", 3) << true;
    QTest::newRow("nothing within 3000 ms") << QByteArray() << false;
}

void TestMainWidget::rejectedInit()
{
    QFETCH(QByteArray, init);
    QFETCH(bool, warned);
    server->setInit(init);

    QSignalSpy connected(widget, &MainWidget::connected);
    widget->doConnect(QStringLiteral("127.0.0.1"), server->port());
    // Without an answer the connect gives up after 3000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(catcher->boxes, QStringList{ConnectFailed}, 8000);
    QCOMPARE(log->warnings().contains(InvalidInit), warned);
    QCOMPARE(connected.count(), 0);
    QVERIFY(widget->findChildren<QGroupBox *>().isEmpty());
}

void TestMainWidget::rejectedUpdate_data()
{
    QTest::addColumn<QByteArray>("bytes");

    ProtoBuf::MapUpdate shortField = FakeServer::update({9, 9, 9}, {9, 9, 9});
    shortField.mutable_field()->RemoveLast();
    ProtoBuf::MapUpdate longField = FakeServer::update({9, 9, 9}, {9, 9, 9});
    longField.add_field(0);
    ProtoBuf::MapUpdate roundStartTooLong = FakeServer::update({9, 9, 9}, {9, 9, 9}, {1, 2, 4, 1});
    roundStartTooLong.add_field(0);

    QTest::newRow("not a message") << QByteArray("\x0a\xff\xff\xff", 4);
    QTest::newRow("594 cell words") << FakeServer::encode(shortField);
    QTest::newRow("596 cell words") << FakeServer::encode(longField);
    QTest::newRow("no cell words") << FakeServer::encode(ProtoBuf::MapUpdate());
    QTest::newRow("round points of two seats") << scores({9, 9}, {9, 9, 9});
    QTest::newRow("game points of two seats") << scores({9, 9, 9}, {9, 9});
    QTest::newRow("a round start with a bad field") << FakeServer::encode(roundStartTooLong);
}

void TestMainWidget::rejectedUpdate()
{
    QFETCH(QByteArray, bytes);
    connectWidget();
    server->send(scores({7, 7, 7}, {7, 7, 7}));
    QTRY_COMPARE(score(widget, 2, 0), QStringLiteral("7"));

    server->send(bytes);
    QTRY_VERIFY(log->warnings().contains(InvalidUpdate));
    for (int seat = 0; seat < 3; ++seat) {
        QCOMPARE(score(widget, seat, 0), QStringLiteral("7"));
        QCOMPARE(score(widget, seat, 1), QStringLiteral("7"));
    }
    QVERIFY(!openingPauses(widget).first()->isActive());
    QCOMPARE(overlayText(widget).trimmed(), QStringLiteral("Waiting for other Players..."));

    // The connection goes on.
    server->send(scores({8, 8, 8}, {8, 8, 8}));
    QTRY_COMPARE(score(widget, 2, 0), QStringLiteral("8"));
}

void TestMainWidget::oddEatingOrder_data()
{
    QTest::addColumn<QList<quint32>>("order");
    QTest::addColumn<bool>("withActors");

    QTest::newRow("without its closing repeat") << QList<quint32>{1, 2, 4} << true;
    QTest::newRow("the local colour last, no repeat") << QList<quint32>{2, 4, 1} << true;
    QTest::newRow("one colour only") << QList<quint32>{1} << true;
    QTest::newRow("bits of two colours") << QList<quint32>{3, 4, 3} << true;
    QTest::newRow("no colour at all") << QList<quint32>{0, 0} << true;
    QTest::newRow("high bits and a colour not in the game") << QList<quint32>{0xF1, 8, 0x12, 0xF1} << true;
    QTest::newRow("before any figure exists") << QList<quint32>{1, 2, 4, 1} << false;
}

void TestMainWidget::oddEatingOrder()
{
    QFETCH(QList<quint32>, order);
    QFETCH(bool, withActors);
    connectWidget();

    ProtoBuf::MapUpdate start = FakeServer::update({0, 0, 0}, {5, 5, 5}, order);
    if (withActors) {
        placeActor(start, 0, 0, 1);
        placeActor(start, 0, 2, 2);
        placeActor(start, 0, 4, 4);
    }
    server->send(FakeServer::encode(start));
    QTRY_COMPARE(score(widget, 0, 1), QStringLiteral("5"));
    QCOMPARE(openingPauses(widget).first()->isActive(), true);

    // A meeting of all three figures with a death, then the next step.
    ProtoBuf::MapUpdate meeting = FakeServer::update({0, 0, 0}, {6, 6, 6});
    meeting.set_field(1 * MapHeight + 2, Cell::Actor | Cell::Death | Cell::Eaten | 7);
    server->send(FakeServer::encode(meeting));
    server->send(scores({0, 0, 0}, {7, 7, 7}));
    QTRY_COMPARE(score(widget, 0, 1), QStringLiteral("7"));
    QVERIFY(!log->warnings().contains(InvalidUpdate));
}

void TestMainWidget::failedReconnectEndsTheOldConnection()
{
    connectWidget();
    QVERIFY(server->hasClient());

    QSignalSpy connected(widget, &MainWidget::connected);
    widget->doConnect(QString(), server->port());
    QTRY_COMPARE_WITH_TIMEOUT(catcher->boxes, QStringList{ConnectFailed}, 8000);
    // The old connection was closed on the way: the menu must know.
    QCOMPARE(connected.count(), 1);
    QCOMPARE(connected.at(0).at(0).toBool(), false);
    QTRY_VERIFY(!server->hasClient());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(widget->findChildren<QGroupBox *>().isEmpty());
    QCOMPARE(overlayText(widget), QString());
}

// The server names a block the ticks before it takes a colour: it flashes
// in that colour in every update until the one that colours it, and fades
// into a plain block in the updates before it turns plain again.
void TestMainWidget::blockFlashesBeforeItTurnsDeadly()
{
    connectWidget();
    ProtoBuf::MapUpdate start = FakeServer::update({0, 0, 0}, {0, 0, 0}, {1, 2, 4, 1});
    placeActor(start, 0, 0, 1);
    placeActor(start, 0, 2, 2);
    placeActor(start, 0, 4, 4);
    for (int x = 4; x <= 6; ++x)
        start.set_field(x * MapHeight + 5, Cell::Block);
    server->send(FakeServer::encode(start));
    QTRY_VERIFY(mazeBlockColor(widget, 5, 5) == Color::None && scene(widget)->items().size() > 3);
    QVERIFY(!cueAt(widget, 5, 5));

    quint32 shown = 0;
    const auto show = [&](ProtoBuf::MapUpdate update) {
        update.set_round_points(0, ++shown);
        server->send(FakeServer::encode(update));
        QTRY_COMPARE(score(widget, 0, 0), QString::number(shown));
    };

    // Six updates, a second and a half: a flash in blue in each, while the
    // block is still a plain one.
    QList<qreal> flashes;
    for (quint32 ticks = 6; ticks >= 1; --ticks) {
        ProtoBuf::MapUpdate update = playUpdate(0);
        addCountdown(update.mutable_coming_colors(), 5, 5, ticks, 2);
        show(update);
        const Block *cue = cueAt(widget, 5, 5);
        QVERIFY(cue);
        QCOMPARE(cue->color(), Color::Blue);
        QCOMPARE(mazeBlockColor(widget, 5, 5), Color::None);
        QVERIFY(!cueAt(widget, 4, 5));
        flashes << cue->opacity();
        if (ticks == 3) {
            // A pause holds no countdowns, and the cue stays as it was.
            show(FakeServer::update({0, 0, 0}, {0, 0, 0}));
            QVERIFY(cueAt(widget, 5, 5));
        }
    }
    for (int i = 1; i < flashes.size(); ++i)
        QVERIFY2(!qFuzzyCompare(flashes.at(i), flashes.at(i - 1)), "no flash");

    // The update that colours the block: the cue is gone, the block is blue.
    ProtoBuf::MapUpdate colouring = playUpdate(0);
    colouring.set_field(5 * MapHeight + 5, Cell::Block | 2);
    show(colouring);
    QVERIFY(!cueAt(widget, 5, 5));
    QCOMPARE(mazeBlockColor(widget, 5, 5), Color::Blue);

    // Its last eight updates cover it with more and more of the plain wall.
    qreal covered = 0;
    for (quint32 ticks = 8; ticks >= 1; --ticks) {
        ProtoBuf::MapUpdate update = playUpdate(0);
        addCountdown(update.mutable_fading_colors(), 5, 5, ticks, 2);
        show(update);
        const Block *cue = cueAt(widget, 5, 5);
        QVERIFY(cue);
        QCOMPARE(cue->color(), Color::None);
        QVERIFY(cue->opacity() > covered);
        covered = cue->opacity();
        QCOMPARE(mazeBlockColor(widget, 5, 5), Color::Blue);
    }
    ProtoBuf::MapUpdate plain = playUpdate(0);
    plain.set_field(5 * MapHeight + 5, Cell::Block);
    show(plain);
    QVERIFY(!cueAt(widget, 5, 5));
    QCOMPARE(mazeBlockColor(widget, 5, 5), Color::None);

    // A new round starts without the cues of the last one.
    ProtoBuf::MapUpdate coming = playUpdate(0);
    addCountdown(coming.mutable_coming_colors(), 5, 5, 4, 4);
    show(coming);
    QVERIFY(cueAt(widget, 5, 5));
    start.set_round_points(0, ++shown);
    server->send(FakeServer::encode(start));
    QTRY_COMPARE(score(widget, 0, 0), QString::number(shown));
    QVERIFY(!cueAt(widget, 5, 5));
}

// Compact updates name only the cells that change and the scores when they
// change: the maze changes in those cells, and the scores stay until new
// ones come.
void TestMainWidget::compactUpdatesChangeTheirCells()
{
    connectWidget();
    ProtoBuf::MapUpdate start = FakeServer::update({0, 0, 0}, {7, 8, 9}, {1, 2, 4, 1});
    placeActor(start, 0, 0, 1);
    placeActor(start, 0, 2, 2);
    placeActor(start, 0, 4, 4);
    for (int x = 4; x <= 6; ++x)
        start.set_field(x * MapHeight + 5, Cell::Block);
    server->send(FakeServer::encode(start));
    QTRY_VERIFY(scene(widget)->items().size() > 3);

    ProtoBuf::MapUpdate recoloured;
    recoloured.set_changes_only(true);
    recoloured.add_changed_cells(5 * MapHeight + 5);
    recoloured.add_changed_words(Cell::Block | 2);
    for (quint32 points : {5, 0, 0})
        recoloured.add_round_points(points);
    for (quint32 points : {7, 8, 9})
        recoloured.add_game_points(points);
    server->send(FakeServer::encode(recoloured));
    QTRY_COMPARE(score(widget, 0, 0), QStringLiteral("5"));
    QCOMPARE(mazeBlockColor(widget, 5, 5), Color::Blue);
    QCOMPARE(mazeBlockColor(widget, 4, 5), Color::None);

    ProtoBuf::MapUpdate unscored;
    unscored.set_changes_only(true);
    unscored.add_changed_cells(4 * MapHeight + 5);
    unscored.add_changed_words(Cell::Block | 4);
    server->send(FakeServer::encode(unscored));
    QTRY_COMPARE(mazeBlockColor(widget, 4, 5), Color::Green);
    QCOMPARE(score(widget, 0, 0), QStringLiteral("5"));
    QCOMPARE(score(widget, 0, 1), QStringLiteral("7"));
    QCOMPARE(mazeBlockColor(widget, 5, 5), Color::Blue);
    QCOMPARE(mazeBlockColor(widget, 6, 5), Color::None);
}

void TestMainWidget::resultsScreen_data()
{
    QTest::addColumn<bool>("spectator");
    // Whether the window says it started the server, before or after the connect.
    QTest::addColumn<QString>("hosting");
    // The totals at the start of round 2 and at the game's end.
    QTest::addColumn<QList<quint32>>("afterFirst");
    QTest::addColumn<QList<quint32>>("final");
    QTest::addColumn<QString>("verdict");
    // Place, name, total and rounds won of each line, best first.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<Color>>("celebrating");
    QTest::addColumn<bool>("playAgain");

    const QList<quint32> first{50, 10, 0};
    QTest::newRow("the host won") << false << "after" << first << QList<quint32>{50, 30, 15} << "You won!"
                                  << QStringList{"1st Anna 50 1", "2nd Bert 30 1", "3rd Cleo 15 0"}
                                  << QList<Color>{Color::Red} << true;
    QTest::newRow("a player who joined the game")
        << false << "none" << first << QList<quint32>{50, 90, 20} << "Bert won!"
        << QStringList{"1st Bert 90 1", "2nd Anna 50 1", "3rd Cleo 20 0"} << QList<Color>{Color::Blue} << false;
    QTest::newRow("hosted before, connected elsewhere since")
        << false << "before" << first << QList<quint32>{50, 10, 0} << "You won!"
        << QStringList{"1st Anna 50 1", "2nd Bert 10 0", "3rd Cleo 0 0"} << QList<Color>{Color::Red} << false;
    QTest::newRow("a watcher sees a tie")
        << true << "none" << first << QList<quint32>{50, 10, 50} << "Anna and Cleo won!"
        << QStringList{"1st Anna 50 1", "1st Cleo 50 1", "3rd Bert 10 0"} << QList<Color>{Color::Red, Color::Green}
        << false;
}

void TestMainWidget::resultsScreen()
{
    QFETCH(bool, spectator);
    QFETCH(QString, hosting);
    QFETCH(QList<quint32>, afterFirst);
    QFETCH(QList<quint32>, final);
    QFETCH(QString, verdict);
    QFETCH(QStringList, lines);
    QFETCH(QList<Color>, celebrating);
    QFETCH(bool, playAgain);

    ProtoBuf::Init init;
    init.set_color(spectator ? 0 : 1);
    init.set_maxplayers(3);
    if (spectator)
        init.set_spectator(true);
    // A window that started a server and then joined another game is no
    // starter of that one.
    if (hosting == "before")
        FakeServerWindow::connectWidget(FakeServer::encode(init), "started");
    FakeServerWindow::connectWidget(FakeServer::encode(init), hosting == "after" ? "started" : QByteArray());

    ProtoBuf::MapUpdate update = FakeServer::update({0, 0, 0}, {0, 0, 0}, {1, 2, 4, 1});
    update.add_names("Anna");
    update.add_names("Bert");
    update.add_names("Cleo");
    server->send(FakeServer::encode(update));
    server->send(FakeServer::encode(FakeServer::update({0, 0, 0}, afterFirst, {2, 4, 1, 2})));
    server->send(scores({0, 0, 0}, final));
    QTRY_COMPARE(score(widget, 2, 1), QString::number(final.at(2)));
    QTRY_COMPARE(score(widget, 1, 1), QString::number(final.at(1)));
    auto *results = widget->findChild<ResultsScreen *>();
    QVERIFY(results);
    QVERIFY(results->isHidden());

    server->disconnectClient(1);
    QTRY_VERIFY(results->isVisible());
    QCOMPARE(endText(widget), verdict);
    auto *table = results->findChild<QGridLayout *>();
    QStringList shown;
    for (int row = 1; row < table->rowCount(); ++row) {
        QStringList words;
        for (int column = 0; column < table->columnCount(); ++column)
            words << qobject_cast<QLabel *>(table->itemAtPosition(row, column)->widget())->text();
        shown << words.join(' ');
    }
    QCOMPARE(shown, lines);

    QList<Color> dancing;
    const QList<CelebratingFigure *> figures = results->findChildren<CelebratingFigure *>();
    for (CelebratingFigure *figure : figures)
        dancing << figure->color();
    QCOMPARE(dancing, celebrating);
    // The winner's figure moves.
    const int before = figures.first()->step();
    QTRY_VERIFY(figures.first()->step() >= before + 3);

    QList<QPushButton *> buttons = results->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 2);
    QPushButton *playAgainButton = buttons.at(0)->text() == "Play Again" ? buttons.at(0) : buttons.at(1);
    QPushButton *leaveButton = buttons.at(0) == playAgainButton ? buttons.at(1) : buttons.at(0);
    QCOMPARE(playAgainButton->isVisible(), playAgain);
    QVERIFY(leaveButton->isVisible());
    QSignalSpy left(widget, &MainWidget::leaveRequested);
    QSignalSpy askedAgain(widget, &MainWidget::playAgainRequested);
    leaveButton->click();
    QCOMPARE(left.count(), 1);
    if (playAgain) {
        playAgainButton->click();
        QCOMPARE(askedAgain.count(), 1);
    }
}

void TestMainWidget::textGrowsWithTheMaze_data()
{
    QTest::addColumn<QSize>("size");
    // Whether the game ends once the window has its size: the results
    // screen is made at that size rather than resized.
    QTest::addColumn<bool>("endsLater");
    QTest::newRow("small window") << QSize(800, 500) << false;
    QTest::newRow("720p") << QSize(1280, 720) << false;
    QTest::newRow("1080p") << QSize(1920, 1080) << false;
    QTest::newRow("1440p") << QSize(2560, 1440) << false;
    QTest::newRow("4K") << QSize(3840, 2160) << false;
    QTest::newRow("4K portrait") << QSize(2160, 3840) << false;
    QTest::newRow("4K, results made there") << QSize(3840, 2160) << true;
}

void TestMainWidget::textGrowsWithTheMaze()
{
    QFETCH(QSize, size);
    QFETCH(bool, endsLater);
    connectWidget();
    server->send(scores({0, 0, 0}, {30, 20, 10}));
    QTRY_COMPARE(score(widget, 0, 1), QStringLiteral("30"));
    const auto endGame = [this] {
        server->disconnectClient(1);
        QTRY_VERIFY(widget->findChild<ResultsScreen *>()->isVisible());
    };
    if (!endsLater)
        endGame();

    // The text of each kind: a score, a score box's title, the notice over
    // the maze, a line of the results screen.
    const auto texts = [this] {
        return QList<QWidget *>{scoreBox(widget, 0)->findChildren<QLabel *>().last(), scoreBox(widget, 0),
                                widget->findChild<QLabel *>(QStringLiteral("interruptionNotice")),
                                widget->findChild<QLabel *>(QStringLiteral("resultsName1"))};
    };
    // Against the text's share of the window at 1280 x 720.
    const QSize reference(1280, 720);
    widget->resize(reference);
    QTRY_COMPARE(widget->size(), reference);
    QList<qreal> referenceShares;
    for (QWidget *text : texts()) {
        // Text of every kind has the ordinary size there: the score's
        // stands in for the results that are not up yet.
        referenceShares << qreal(QFontInfo((text ? text : texts().first())->font()).pixelSize()) / reference.height();
    }

    widget->resize(size);
    QTRY_COMPARE(widget->size(), size);
    if (endsLater)
        endGame();
    const int smallest = QFontInfo(QApplication::font()).pixelSize();
    const QList<QWidget *> shown = texts();
    // Width limits the maze of a portrait window, and the text with it.
    const qreal room = qMin(qreal(size.width()) / reference.width(), qreal(size.height()) / reference.height());
    for (int index = 0; index < shown.size(); ++index) {
        const int pixels = QFontInfo(shown.at(index)->font()).pixelSize();
        QVERIFY2(pixels >= smallest, qPrintable(QString::number(index)));
        if (room < 1)
            continue;
        const qreal expected = referenceShares.at(index) * reference.height() * room;
        QVERIFY2(qAbs(pixels - expected) <= expected * 0.1,
                 qPrintable(QStringLiteral("text %1: %2 px, %3 expected").arg(index).arg(pixels).arg(expected)));
    }
}

QTEST_MAIN(TestMainWidget)
#include "tst_mainwidget.moc"
