// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock.h"
#include "fixtures/fakeserver.h"
#include "fixtures/freeport.h"
#include "fixtures/messagelog.h"
#include "mainwidget/gameending.h"
#include "mainwidget/gamesession.h"
#include "model/map.h"
#include "net/disconnectreason.h"
#include "net/handshake.h"

#include <QSignalSpy>
#include <QtTest>

#include <enet/enet.h>

Q_DECLARE_METATYPE(GameEnding)
Q_DECLARE_METATYPE(ProtoBuf::Init)
Q_DECLARE_METATYPE(ProtoBuf::MapUpdate)

namespace {
const QByteArray Token("0123456789abcdef");

QByteArray initWithToken(const QByteArray &token)
{
    ProtoBuf::Init message;
    message.set_color(1);
    message.set_maxplayers(3);
    if (!token.isEmpty())
        message.set_rejoin_token(token.toStdString());
    return FakeServer::encode(message);
}

QByteArray anUpdate()
{
    return FakeServer::encode(FakeServer::update({1, 2, 3}, {4, 5, 6}));
}
}

// The session on a clock the test sets: its time-outs, the silence rules
// and the ending judgement, against a scripted server on loopback. Only
// ENet's own conversation takes real time.
class TestGameSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void judgeEnding_data();
    void judgeEnding();
    void endingOnTheClock_data();
    void endingOnTheClock();
    void silence_data();
    void silence();
    void lobbyUpdatesAreNoTicks();
    void compactUpdatesComeOutWhole();
    void updatesEndTheInterruption();
    void connectWaitsForENetsAnswer();
    void connectWaitsForTheInit();
    void refusalIsTold();
    void rejoinShowsTheTokenOnlyToItsServer();
    void leaveEndsAConnectUnderWay();
    void lostSeatIsTriedUntilTheServerAnswers_data();
    void lostSeatIsTriedUntilTheServerAnswers();
    void leaveEndsTheTries();

private:
    // Serves the session until the condition holds, for at most 5 s.
    bool serveUntil(const std::function<bool()> &condition);
    // Serves the session for ms of real time.
    void serveFor(int ms);
    // Moves the clock on by ms in small steps, serving the session 10 ms
    // of real time at each: ENet's acknowledgements and pings (every
    // 500 ms of real time) come at least every 2000 ms of the clock.
    void passTime(qint64 ms);
    // A session that joined the fake server, which gave it init.
    void join(const QByteArray &init);

    ManualClock *clock = nullptr;
    GameSession *session = nullptr;
    FakeServer *server = nullptr;
};

void TestGameSession::initTestCase()
{
    QVERIFY(enet_initialize() == 0);
    qRegisterMetaType<GameEnding>();
    qRegisterMetaType<ProtoBuf::Init>();
    qRegisterMetaType<ProtoBuf::MapUpdate>();
}

void TestGameSession::init()
{
    clock = new ManualClock;
    session = new GameSession(*clock);
    QVERIFY(session->hasHost());
    server = new FakeServer;
    QVERIFY(server->open());
}

void TestGameSession::cleanup()
{
    // The goodbye is answered at once.
    if (server)
        server->setSilent(false);
    delete session;
    session = nullptr;
    delete server;
    server = nullptr;
    delete clock;
    clock = nullptr;
}

bool TestGameSession::serveUntil(const std::function<bool()> &condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > 5000)
            return false;
        session->service();
    }
    return true;
}

void TestGameSession::serveFor(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        session->service();
}

void TestGameSession::passTime(qint64 ms)
{
    for (qint64 left = ms; left > 0;) {
        const qint64 step = qMin<qint64>(left, 40);
        clock->advance(step);
        left -= step;
        serveFor(10);
    }
}

void TestGameSession::join(const QByteArray &init)
{
    server->setInit(init);
    QSignalSpy joined(session, &GameSession::joined);
    session->open(QStringLiteral("127.0.0.1"), server->port());
    QVERIFY(session->isConnecting());
    QVERIFY(serveUntil([&] { return joined.count() == 1; }));
    QVERIFY(session->isConnected());
}

void TestGameSession::judgeEnding_data()
{
    QTest::addColumn<quint32>("data");
    QTest::addColumn<qint64>("silence");
    QTest::addColumn<GameEnding>("ending");

    QTest::newRow("game over") << disconnectData(DisconnectReason::GameOver) << qint64(0) << GameEnding::Verdict;
    QTest::newRow("game over after a long pause")
        << disconnectData(DisconnectReason::GameOver) << qint64(60000) << GameEnding::Verdict;
    QTest::newRow("shut down") << disconnectData(DisconnectReason::ServerShutdown) << qint64(0)
                               << GameEnding::ServerShutdown;
    QTest::newRow("no reason right after an update") << 0u << qint64(0) << GameEnding::Verdict;
    QTest::newRow("no reason two seconds after the last update") << 0u << qint64(2000) << GameEnding::Verdict;
    QTest::newRow("no reason after a longer silence") << 0u << qint64(2001) << GameEnding::ConnectionLost;
    QTest::newRow("no seat left, while playing")
        << disconnectData(DisconnectReason::NoSeatLeft) << qint64(0) << GameEnding::ConnectionLost;
    QTest::newRow("a reason this client does not know") << 77u << qint64(0) << GameEnding::ConnectionLost;
}

void TestGameSession::judgeEnding()
{
    QFETCH(quint32, data);
    QFETCH(qint64, silence);
    QFETCH(GameEnding, ending);
    QCOMPARE(::judgeEnding(data, silence), ending);
}

void TestGameSession::endingOnTheClock_data()
{
    QTest::addColumn<quint32>("data");
    QTest::addColumn<qint64>("silence");
    QTest::addColumn<GameEnding>("ending");

    QTest::newRow("game over after a pause")
        << disconnectData(DisconnectReason::GameOver) << qint64(2500) << GameEnding::Verdict;
    QTest::newRow("an old server's end right after its update") << 0u << qint64(0) << GameEnding::Verdict;
    QTest::newRow("an old server's end at the limit") << 0u << qint64(2000) << GameEnding::Verdict;
    QTest::newRow("a time-out after a silence") << 0u << qint64(2500) << GameEnding::ConnectionLost;
    QTest::newRow("shut down") << disconnectData(DisconnectReason::ServerShutdown) << qint64(100)
                               << GameEnding::ServerShutdown;
}

void TestGameSession::endingOnTheClock()
{
    QFETCH(quint32, data);
    QFETCH(qint64, silence);
    QFETCH(GameEnding, ending);
    join(initWithToken(QByteArray()));
    QSignalSpy updates(session, &GameSession::updateReceived);
    server->send(anUpdate());
    QVERIFY(serveUntil([&] { return updates.count() == 1; }));

    clock->advance(silence);
    QSignalSpy ended(session, &GameSession::ended);
    server->disconnectClient(data);
    QVERIFY(serveUntil([&] { return ended.count() == 1; }));
    QCOMPARE(ended.at(0).at(0).value<GameEnding>(), ending);
    QVERIFY(!session->isConnected());
}

void TestGameSession::silence_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<bool>("updatesCame");
    QTest::addColumn<bool>("linkAnswers");
    QTest::addColumn<qint64>("silence");
    QTest::addColumn<bool>("interrupted");
    QTest::addColumn<bool>("lost");

    QTest::newRow("a tick late") << Token << true << true << qint64(1000) << false << false;
    QTest::newRow("over a second") << Token << true << true << qint64(1001) << true << false;
    QTest::newRow("a broken link for three seconds: the seat is still the player's")
        << Token << true << false << qint64(3000) << true << false;
    QTest::newRow("longer: the server gave the seat to a bot")
        << Token << true << false << qint64(3001) << true << true;
    QTest::newRow("no updates while ENet still answers: a stalled server, not a broken link")
        << Token << true << true << qint64(4000) << true << false;
    QTest::newRow("without a token ENet decides") << QByteArray() << true << false << qint64(4000) << true << false;
    QTest::newRow("waiting for players is quiet") << Token << false << false << qint64(4000) << false << false;
}

void TestGameSession::silence()
{
    QFETCH(QByteArray, token);
    QFETCH(bool, updatesCame);
    QFETCH(bool, linkAnswers);
    QFETCH(qint64, silence);
    QFETCH(bool, interrupted);
    QFETCH(bool, lost);
    join(initWithToken(token));
    QCOMPARE(session->canRejoin(), !token.isEmpty());
    if (updatesCame) {
        QSignalSpy updates(session, &GameSession::updateReceived);
        server->send(anUpdate());
        QVERIFY(serveUntil([&] { return updates.count() == 1; }));
    }

    QSignalSpy interruption(session, &GameSession::interruptionChanged);
    QSignalSpy ended(session, &GameSession::ended);
    if (!linkAnswers) {
        server->setSilent(true);
        // What was on its way when the link broke.
        serveFor(100);
    }
    passTime(silence);
    QCOMPARE(interruption.count(), interrupted ? 1 : 0);
    if (interrupted)
        QCOMPARE(interruption.at(0).at(0).toBool(), true);
    QCOMPARE(ended.count(), lost ? 1 : 0);
    if (lost) {
        QCOMPARE(ended.at(0).at(0).value<GameEnding>(), GameEnding::ConnectionLost);
        QVERIFY(!session->isConnected());
        // The server is told once the link works again, and the seat can be taken back.
        server->setSilent(false);
        QTRY_VERIFY(!server->hasClient());
        QVERIFY(session->canRejoin());
    }
    // Told once, not at every poll.
    session->service();
    QCOMPARE(interruption.count(), interrupted ? 1 : 0);
}

// The lobby's updates come only when a seat changes: seconds without one
// are no silence of the game.
void TestGameSession::lobbyUpdatesAreNoTicks()
{
    join(initWithToken(Token));
    QSignalSpy updates(session, &GameSession::updateReceived);
    ProtoBuf::MapUpdate lobby;
    lobby.add_seat_states(ProtoBuf::LOBBY_SEAT_PLAYER);
    lobby.add_seat_states(ProtoBuf::LOBBY_SEAT_FREE);
    lobby.add_seat_states(ProtoBuf::LOBBY_SEAT_BOT);
    server->send(FakeServer::encode(lobby));
    QVERIFY(serveUntil([&] { return updates.count() == 1; }));
    QCOMPARE(updates.at(0).at(0).value<ProtoBuf::MapUpdate>().seat_states_size(), 3);

    QSignalSpy interruption(session, &GameSession::interruptionChanged);
    QSignalSpy ended(session, &GameSession::ended);
    server->setSilent(true);
    serveFor(100);
    passTime(4000);
    QCOMPARE(interruption.count(), 0);
    QCOMPARE(ended.count(), 0);
    QVERIFY(session->isConnected());
}

// The session asks for compact updates and hands on each as the whole
// update it stands for; one that stands for none is dropped.
void TestGameSession::compactUpdatesComeOutWhole()
{
    join(initWithToken(Token));
    QVERIFY(server->connectData() & ConnectData::ReadsCompactUpdates);
    QSignalSpy updates(session, &GameSession::updateReceived);
    const auto receive = [&](const ProtoBuf::MapUpdate &sent) {
        const int before = updates.count();
        server->send(FakeServer::encode(sent));
        if (!serveUntil([&] { return updates.count() > before; }))
            return ProtoBuf::MapUpdate();
        return updates.last().at(0).value<ProtoBuf::MapUpdate>();
    };
    ProtoBuf::MapUpdate start = FakeServer::update({1, 2, 3}, {4, 5, 6}, {1, 2, 4, 1});
    start.set_field(3, Cell::Point);
    QCOMPARE(receive(start).SerializeAsString(), start.SerializeAsString());

    ProtoBuf::MapUpdate moved;
    moved.set_changes_only(true);
    moved.add_changed_cells(3);
    moved.add_changed_words(Cell::Eaten | Cell::Actor | 1);
    moved.add_changed_cells(MapWidth * MapHeight - 1);
    moved.add_changed_words(Cell::Actor | 2);
    ProtoBuf::MapUpdate expected = FakeServer::update({1, 2, 3}, {4, 5, 6});
    expected.set_field(3, Cell::Eaten | Cell::Actor | 1);
    expected.set_field(MapWidth * MapHeight - 1, Cell::Actor | 2);
    QCOMPARE(receive(moved).SerializeAsString(), expected.SerializeAsString());

    ProtoBuf::MapUpdate scored;
    scored.set_changes_only(true);
    for (quint32 points : {2, 2, 3})
        scored.add_round_points(points);
    for (quint32 points : {4, 5, 6})
        scored.add_game_points(points);
    QCOMPARE(receive(scored).SerializeAsString(), FakeServer::update({2, 2, 3}, {4, 5, 6}).SerializeAsString());

    ProtoBuf::MapUpdate outside;
    outside.set_changes_only(true);
    outside.add_changed_cells(MapWidth * MapHeight);
    outside.add_changed_words(Cell::Point);
    QTest::ignoreMessage(QtWarningMsg, "Invalid update packet from server");
    const int shown = updates.count();
    server->send(FakeServer::encode(outside));
    serveFor(200);
    QCOMPARE(updates.count(), shown);
    ProtoBuf::MapUpdate pause;
    pause.set_changes_only(true);
    QCOMPARE(receive(pause).SerializeAsString(), FakeServer::update({2, 2, 3}, {4, 5, 6}).SerializeAsString());
}

void TestGameSession::updatesEndTheInterruption()
{
    join(initWithToken(Token));
    QSignalSpy updates(session, &GameSession::updateReceived);
    server->send(anUpdate());
    QVERIFY(serveUntil([&] { return updates.count() == 1; }));
    QSignalSpy interruption(session, &GameSession::interruptionChanged);
    clock->advance(2500);
    session->service();
    QCOMPARE(interruption.count(), 1);

    server->send(anUpdate());
    QVERIFY(serveUntil([&] { return updates.count() == 2; }));
    QCOMPARE(interruption.count(), 2);
    QCOMPARE(interruption.at(1).at(0).toBool(), false);
    // The silence counts from the update that came.
    clock->advance(2500);
    session->service();
    QVERIFY(session->isConnected());
    QCOMPARE(interruption.count(), 3);
}

void TestGameSession::connectWaitsForENetsAnswer()
{
    QSignalSpy failed(session, &GameSession::failed);
    // Nobody listens on a free port.
    session->open(QStringLiteral("127.0.0.1"), freeUdpPort());
    clock->advance(GameSession::ConnectWait);
    session->service();
    QVERIFY(session->isConnecting());
    QCOMPARE(failed.count(), 0);
    clock->advance(1);
    session->service();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QString());
    QVERIFY(!session->isConnecting());
}

void TestGameSession::connectWaitsForTheInit()
{
    MessageLog log;
    server->setInit(QByteArray());
    QSignalSpy failed(session, &GameSession::failed);
    session->open(QStringLiteral("127.0.0.1"), server->port());
    // ENet's answer, then the first message.
    QVERIFY(serveUntil([&] { return server->introductions().size() == 1; }));
    clock->advance(GameSession::ConnectWait);
    session->service();
    QVERIFY(session->isConnecting());
    clock->advance(1);
    session->service();
    QCOMPARE(failed.count(), 1);
    QVERIFY(!session->isConnecting());
    QVERIFY(log.warnings().isEmpty());
}

void TestGameSession::refusalIsTold()
{
    server->setInit(QByteArray());
    server->disconnectClient(disconnectData(DisconnectReason::NoSeatLeft));
    QSignalSpy failed(session, &GameSession::failed);
    session->open(QStringLiteral("127.0.0.1"), server->port());
    QVERIFY(serveUntil([&] { return failed.count() == 1; }));
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("The game has no seat and no place to watch left."));
}

void TestGameSession::rejoinShowsTheTokenOnlyToItsServer()
{
    QVERIFY(!session->rejoin());
    join(initWithToken(Token));
    QVERIFY(session->rejoin());
    QSignalSpy joined(session, &GameSession::joined);
    QVERIFY(serveUntil([&] { return joined.count() == 1; }));
    QCOMPARE(server->introductions(), (QList<QByteArray>{QByteArray(), Token}));

    FakeServer other;
    QVERIFY(other.open());
    other.setInit(initWithToken(QByteArray()));
    session->open(QStringLiteral("127.0.0.1"), other.port());
    QVERIFY(serveUntil([&] { return joined.count() == 2; }));
    QCOMPARE(other.introductions(), QList<QByteArray>{QByteArray()});
    // That server keeps no seat: nothing is left to rejoin.
    QVERIFY(!session->canRejoin());
}

void TestGameSession::leaveEndsAConnectUnderWay()
{
    QSignalSpy failed(session, &GameSession::failed);
    QSignalSpy joined(session, &GameSession::joined);
    server->setInit(initWithToken(Token));
    session->open(QStringLiteral("127.0.0.1"), freeUdpPort());
    session->leave();
    QVERIFY(!session->isConnecting());
    clock->advance(10000);
    session->service();
    QCOMPARE(failed.count(), 0);
    QCOMPARE(joined.count(), 0);
}

void TestGameSession::lostSeatIsTriedUntilTheServerAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<quint32>("refusal");
    QTest::addColumn<bool>("joins");

    ProtoBuf::Init watcher;
    watcher.set_color(0);
    watcher.set_maxplayers(3);
    watcher.set_spectator(true);
    QTest::newRow("the seat back") << initWithToken("fedcba9876543210") << 0u << true;
    QTest::newRow("the window closed: watching") << FakeServer::encode(watcher) << 0u << true;
    QTest::newRow("the window closed: no place left")
        << QByteArray() << disconnectData(DisconnectReason::NoSeatLeft) << false;
}

void TestGameSession::lostSeatIsTriedUntilTheServerAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(quint32, refusal);
    QFETCH(bool, joins);
    const quint16 port = server->port();
    join(initWithToken(Token));
    QSignalSpy updates(session, &GameSession::updateReceived);
    server->send(anUpdate());
    QVERIFY(serveUntil([&] { return updates.count() == 1; }));
    QSignalSpy failed(session, &GameSession::failed);
    QSignalSpy refused(session, &GameSession::rejoinRefused);
    QSignalSpy joined(session, &GameSession::joined);

    // The server is gone: the seat is tried again and again without an answer.
    delete server;
    server = nullptr;
    serveFor(100);
    clock->advance(GameSession::SeatSilence + 1);
    session->service();
    QVERIFY(!session->isConnected());
    QVERIFY(session->isActive());
    for (int tries = 0; tries < 3; ++tries) {
        clock->advance(GameSession::RejoinDelay - 1);
        session->service();
        QVERIFY(!session->isConnecting());
        clock->advance(1);
        session->service();
        QVERIFY(session->isConnecting());
        clock->advance(GameSession::ConnectWait + 1);
        session->service();
        QVERIFY(!session->isConnecting());
        QVERIFY(session->isActive());
    }

    server = new FakeServer;
    QVERIFY(server->open(port));
    server->setInit(answer);
    if (refusal)
        server->disconnectClient(refusal);
    clock->advance(GameSession::RejoinDelay);
    session->service();
    QVERIFY(serveUntil([&] { return joined.count() + refused.count() == 1; }));
    QCOMPARE(joined.count(), joins ? 1 : 0);
    if (!joins)
        QCOMPARE(refused.at(0).at(0).toString(), QStringLiteral("The game has no seat and no place to watch left."));
    QCOMPARE(server->introductions().value(0), Token);
    // The tries end with the answer, and were never told as failed connects.
    QCOMPARE(session->isActive(), joins);
    QCOMPARE(failed.count(), 0);
    clock->advance(GameSession::RejoinDelay);
    session->service();
    QCOMPARE(server->introductions().size(), 1);
}

void TestGameSession::leaveEndsTheTries()
{
    join(initWithToken(Token));
    QSignalSpy ended(session, &GameSession::ended);
    server->disconnectClient(0);
    clock->advance(2500);
    QVERIFY(serveUntil([&] { return ended.count() == 1; }));
    QCOMPARE(ended.at(0).at(0).value<GameEnding>(), GameEnding::ConnectionLost);
    QVERIFY(session->isActive());
    session->leave();
    QVERIFY(!session->isActive());
    clock->advance(GameSession::RejoinDelay);
    session->service();
    QVERIFY(!session->isConnecting());
    QCOMPARE(server->introductions().size(), 1);
}

QTEST_MAIN(TestGameSession)
#include "tst_gamesession.moc"
