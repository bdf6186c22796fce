// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock.h"
#include "fakegame.h"
#include "gamedirectory.h"
#include "net/directory.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

namespace {

constexpr int AnswerWaitMsec = 5000;
// A query's answer tells the query apart by this page index.
constexpr quint32 MarkerPage = 999999;

QHostAddress loopback(int last)
{
    return QHostAddress(QStringLiteral("127.0.0.%1").arg(last));
}

} // namespace

// A player's client asking the directory from its own loopback address.
class DirectoryClient
{
public:
    DirectoryClient(const QHostAddress &address, const GameDirectory &directory)
        : target(directory.localAddress())
        , targetPort(directory.localPort())
    {
        if (!socket.bind(address, 0))
            qFatal("A client cannot bind %s", qPrintable(address.toString()));
    }

    void send(const QByteArray &datagram) { socket.writeDatagram(datagram, target, targetPort); }

    void sendQuery(quint32 index, quint32 size, int room)
    {
        ProtoBuf::DirectoryPacket packet;
        packet.mutable_query()->set_page_index(index);
        packet.mutable_query()->set_page_size(size);
        send(directoryDatagram(packet, room));
    }

    // The first datagram that comes back, empty when none comes in time.
    QByteArray nextAnswer()
    {
        if (!QTest::qWaitFor([this] { return socket.hasPendingDatagrams(); }, AnswerWaitMsec))
            return QByteArray();
        return socket.receiveDatagram().data();
    }

    // Answers received and not read yet, without waiting for more.
    int answersWaiting()
    {
        int count = 0;
        for (; socket.hasPendingDatagrams(); ++count)
            socket.receiveDatagram();
        return count;
    }

    // The page that answers the query, nothing when it gets no answer in time.
    bool queryPage(quint32 index, quint32 size, ProtoBuf::DirectoryPage *page, int room = MaxDirectoryDatagram)
    {
        sendQuery(index, size, room);
        ProtoBuf::DirectoryPacket packet;
        if (!readDirectoryPacket(nextAnswer(), &packet) || !packet.has_page())
            return false;
        *page = packet.page();
        return true;
    }

    // Whatever came back for the packets sent so far: a last query's answer
    // closes them, since the directory answers in order.
    QList<QByteArray> answersSoFar()
    {
        sendQuery(MarkerPage, 1, MaxDirectoryDatagram);
        QList<QByteArray> answers;
        for (;;) {
            const QByteArray answer = nextAnswer();
            ProtoBuf::DirectoryPacket packet;
            if (answer.isEmpty()) {
                qWarning("The closing query got no answer");
                return answers;
            }
            if (readDirectoryPacket(answer, &packet) && packet.page().page_index() == MarkerPage)
                return answers;
            answers << answer;
        }
    }

private:
    QUdpSocket socket;
    QHostAddress target;
    quint16 targetPort;
};

class TestGameDirectory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void challengeAnswerEchoesOnlyChallenges_data();
    void challengeAnswerEchoesOnlyChallenges();
    void listsAGameThatAnswersItsChallenge();
    void neverListsAGameWhosePortDoesNotAnswer_data();
    void neverListsAGameWhosePortDoesNotAnswer();
    void renewalUpdatesTheListOnlyOnceAnswered();
    void dropsAGameNotRenewedWithinAMinute();
    void leaveRemovesTheGameOnlyFromItsOwnPort();
    void pagesCoverTheListOnce();
    void answersAreNeverLargerThanTheirPacket_data();
    void answersAreNeverLargerThanTheirPacket();
    void badPacketsAreDroppedAndCounted_data();
    void badPacketsAreDroppedAndCounted();
    void capsTheGamesOfOneAddress();
    void budgetsThePacketsOfOneAddress();

private:
    // A game at the address that registers and waits to be listed.
    FakeGame *listedGame(const QHostAddress &address, const QString &name);

    ManualClock clock;
    std::unique_ptr<GameDirectory> directory;
    std::unique_ptr<QObject> games;
};

void TestGameDirectory::init()
{
    clock.set(0);
    directory.reset(new GameDirectory(clock));
    QVERIFY(directory->open(QHostAddress::LocalHost, 0));
    games.reset(new QObject);
}

void TestGameDirectory::cleanup()
{
    games.reset();
    directory.reset();
}

FakeGame *TestGameDirectory::listedGame(const QHostAddress &address, const QString &name)
{
    FakeGame *game = new FakeGame(address, games.get());
    const int before = directory->listedCount();
    game->registerWith(directory->localAddress(), directory->localPort(), name);
    if (!QTest::qWaitFor([&] { return directory->listedCount() == before + 1; }, AnswerWaitMsec))
        qWarning("%s was not listed", qPrintable(name));
    return game;
}

void TestGameDirectory::challengeAnswerEchoesOnlyChallenges_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("answered");

    const QByteArray challenge = directoryChallenge(QByteArray(DirectoryChallengeNonceSize, '\x5a'));
    QTest::newRow("challenge") << challenge << true;
    QTest::newRow("an answer") << directoryChallengeAnswer(challenge.constData(), challenge.size()) << false;
    QTest::newRow("one byte short") << challenge.left(challenge.size() - 1) << false;
    QTest::newRow("one byte long") << challenge + '\0' << false;
    QByteArray otherVersion = challenge;
    otherVersion[DirectoryChallengeKindOffset + 1] = char(DirectoryVersion + 1);
    QTest::newRow("another version") << otherVersion << false;
    QByteArray enetConnect = challenge;
    enetConnect[0] = '\x8f';
    QTest::newRow("an ENet header") << enetConnect << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestGameDirectory::challengeAnswerEchoesOnlyChallenges()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, answered);

    const QByteArray answer = directoryChallengeAnswer(datagram.constData(), datagram.size());
    QCOMPARE(!answer.isEmpty(), answered);
    if (answered) {
        QCOMPARE(answer.size(), datagram.size());
        QCOMPARE(readDirectoryChallengeAnswer(answer),
                 datagram.mid(DirectoryChallengeSize - DirectoryChallengeNonceSize));
    }
}

void TestGameDirectory::listsAGameThatAnswersItsChallenge()
{
    FakeGame *game = listedGame(loopback(2), QStringLiteral("Ann's game"));
    QCOMPARE(directory->listedCount(), 1);
    QCOMPARE(game->challenges.size(), 1);

    DirectoryClient client(loopback(100), *directory);
    ProtoBuf::DirectoryPage page;
    QVERIFY(client.queryPage(0, 10, &page));
    QCOMPARE(page.total(), 1u);
    QCOMPARE(page.entries_size(), 1);
    const ProtoBuf::DirectoryEntry &entry = page.entries(0);
    QCOMPARE(QByteArray::fromStdString(entry.address()), QByteArray::fromHex("7f000002"));
    QCOMPARE(entry.game().game_port(), unsigned(game->port()));
    QCOMPARE(QString::fromStdString(entry.game().name()), QStringLiteral("Ann's game"));
    QCOMPARE(entry.game().seats(), 4u);
    QCOMPARE(entry.game().humans(), 1u);
    QCOMPARE(entry.game().bots(), 2u);
    QCOMPARE(entry.game().rounds(), 3u);
    QCOMPARE(entry.game().state(), ProtoBuf::DIRECTORY_WAITING);
}

void TestGameDirectory::neverListsAGameWhosePortDoesNotAnswer_data()
{
    QTest::addColumn<QString>("forgery");
    QTest::newRow("the named port is silent") << QStringLiteral("silent");
    QTest::newRow("the answer has another nonce") << QStringLiteral("other nonce");
    QTest::newRow("the right answer comes from another port") << QStringLiteral("other port");
    QTest::newRow("the right answer comes from another address") << QStringLiteral("other address");
}

void TestGameDirectory::neverListsAGameWhosePortDoesNotAnswer()
{
    QFETCH(QString, forgery);

    // The forger registers a port of its address that is not its own: the
    // victim there gets the challenge and ignores it.
    FakeGame *forger = new FakeGame(loopback(3), games.get());
    FakeGame *victim = new FakeGame(loopback(3), games.get());
    FakeGame *accomplice = new FakeGame(loopback(4), games.get());
    victim->setAnswering(false);
    forger->registerWith(directory->localAddress(), directory->localPort(), QStringLiteral("Forged"), victim->port());
    QTRY_COMPARE(victim->challenges.size(), 1);
    const QByteArray answer = directoryChallengeAnswer(victim->challenges[0].constData(), victim->challenges[0].size());
    QByteArray otherNonce = answer;
    otherNonce[otherNonce.size() - 1] = char(otherNonce.at(otherNonce.size() - 1) ^ 1);
    if (forgery == QLatin1String("other nonce"))
        victim->send(otherNonce, directory->localAddress(), directory->localPort());
    else if (forgery == QLatin1String("other port"))
        forger->send(answer, directory->localAddress(), directory->localPort());
    else if (forgery == QLatin1String("other address"))
        accomplice->send(answer, directory->localAddress(), directory->localPort());

    DirectoryClient client(loopback(100), *directory);
    QVERIFY(client.answersSoFar().isEmpty());
    QCOMPARE(directory->listedCount(), 0);
    QCOMPARE(directory->counters().answersUnmatched, forgery == QLatin1String("silent") ? 0u : 1u);

    // Given up after its time, the forged registration holds no place of the
    // address's cap.
    clock.advance(GameDirectory::ChallengeTimeoutMsec);
    for (int i = 0; i < GameDirectory::GamesPerAddress; ++i)
        listedGame(loopback(3), QStringLiteral("Real %1").arg(i));
    QCOMPARE(directory->listedCount(), GameDirectory::GamesPerAddress);
    QCOMPARE(directory->counters().challengesTimedOut, 1u);
}

void TestGameDirectory::renewalUpdatesTheListOnlyOnceAnswered()
{
    FakeGame *game = listedGame(loopback(2), QStringLiteral("Before"));
    DirectoryClient client(loopback(100), *directory);

    game->setAnswering(false);
    game->registerWith(directory->localAddress(), directory->localPort(), QStringLiteral("Unconfirmed"));
    QTRY_COMPARE(game->challenges.size(), 2);
    ProtoBuf::DirectoryPage page;
    QVERIFY(client.queryPage(0, 10, &page));
    QCOMPARE(QString::fromStdString(page.entries(0).game().name()), QStringLiteral("Before"));

    game->setAnswering(true);
    game->registerWith(directory->localAddress(), directory->localPort(), QStringLiteral("After"));
    QTRY_COMPARE(game->challenges.size(), 3);
    // The challenge sent again is the one still outstanding.
    QCOMPARE(game->challenges[2], game->challenges[1]);
    QVERIFY(client.queryPage(0, 10, &page));
    QCOMPARE(page.entries_size(), 1);
    QCOMPARE(QString::fromStdString(page.entries(0).game().name()), QStringLiteral("After"));
}

void TestGameDirectory::dropsAGameNotRenewedWithinAMinute()
{
    FakeGame *game = listedGame(loopback(2), QStringLiteral("Renewing"));
    DirectoryClient client(loopback(100), *directory);
    ProtoBuf::DirectoryPage page;

    clock.advance(DirectoryEntryLifetimeMsec - 1000);
    game->registerWith(directory->localAddress(), directory->localPort(), QStringLiteral("Renewing"));
    QTRY_COMPARE(game->challenges.size(), 2);
    QVERIFY(client.queryPage(0, 10, &page));
    QCOMPARE(page.total(), 1u);

    // A renewal whose challenge is not answered does not count.
    clock.advance(DirectoryEntryLifetimeMsec - 1000);
    game->setAnswering(false);
    game->registerWith(directory->localAddress(), directory->localPort(), QStringLiteral("Renewing"));
    QTRY_COMPARE(game->challenges.size(), 3);
    QVERIFY(client.queryPage(0, 10, &page));
    QCOMPARE(page.total(), 1u);

    clock.advance(1000);
    QVERIFY(client.queryPage(0, 10, &page));
    QCOMPARE(page.total(), 0u);
    QCOMPARE(page.entries_size(), 0);
    QCOMPARE(directory->counters().gamesExpired, 1u);
}

void TestGameDirectory::leaveRemovesTheGameOnlyFromItsOwnPort()
{
    FakeGame *game = listedGame(loopback(2), QStringLiteral("Leaving"));
    FakeGame *neighbour = new FakeGame(loopback(2), games.get());
    DirectoryClient client(loopback(100), *directory);

    ProtoBuf::DirectoryPacket leaving;
    leaving.mutable_leave()->set_game_port(game->port());
    neighbour->send(directoryDatagram(leaving), directory->localAddress(), directory->localPort());
    QVERIFY(client.answersSoFar().isEmpty());
    QCOMPARE(directory->listedCount(), 1);

    game->leave(directory->localAddress(), directory->localPort());
    QVERIFY(client.answersSoFar().isEmpty());
    QCOMPARE(directory->listedCount(), 0);
    QCOMPARE(directory->counters().gamesLeft, 1u);
}

void TestGameDirectory::pagesCoverTheListOnce()
{
    const int gameCount = 25;
    QSet<QString> names;
    for (int i = 0; i < gameCount; ++i) {
        names << QStringLiteral("Game %1").arg(i);
        listedGame(loopback(10 + i / GameDirectory::GamesPerAddress), QStringLiteral("Game %1").arg(i));
    }
    // A game that leaves moves another one in its place, not off the pages.
    FakeGame *leaving = listedGame(loopback(20), QStringLiteral("Leaving"));
    listedGame(loopback(20), QStringLiteral("Game 25"));
    names << QStringLiteral("Game 25");
    leaving->leave(directory->localAddress(), directory->localPort());
    QTRY_COMPARE(directory->listedCount(), gameCount + 1);

    DirectoryClient client(loopback(100), *directory);
    QSet<QString> seen;
    const QVector<int> expectedSizes = {10, 10, 6, 0};
    for (int index = 0; index < expectedSizes.size(); ++index) {
        ProtoBuf::DirectoryPage page;
        QVERIFY(client.queryPage(static_cast<quint32>(index), 10, &page));
        QCOMPARE(page.page_index(), quint32(index));
        QCOMPARE(page.total(), quint32(gameCount + 1));
        QCOMPARE(page.entries_size(), expectedSizes[index]);
        for (const ProtoBuf::DirectoryEntry &entry : page.entries()) {
            const QString name = QString::fromStdString(entry.game().name());
            QVERIFY2(!seen.contains(name), qPrintable(name));
            seen << name;
        }
    }
    QCOMPARE(seen, names);
}

void TestGameDirectory::answersAreNeverLargerThanTheirPacket_data()
{
    QTest::addColumn<int>("querySize");
    QTest::addColumn<bool>("answered");

    QTest::newRow("bare query") << 0 << false;
    QTest::newRow("12 bytes") << 12 << false;
    QTest::newRow("20 bytes") << 20 << true;
    QTest::newRow("64 bytes") << 64 << true;
    QTest::newRow("127 bytes") << 127 << true;
    QTest::newRow("128 bytes") << 128 << true;
    QTest::newRow("300 bytes") << 300 << true;
    QTest::newRow("700 bytes") << 700 << true;
    QTest::newRow("largest") << MaxDirectoryDatagram << true;
}

void TestGameDirectory::answersAreNeverLargerThanTheirPacket()
{
    QFETCH(int, querySize);
    QFETCH(bool, answered);

    // Long names make entries large, and all of one size: the page must be
    // cut to the query, and no shorter than that.
    for (int i = 0; i < 30; ++i)
        listedGame(loopback(10 + i / GameDirectory::GamesPerAddress), QString(40, QLatin1Char('a' + i % 26)));
    QCOMPARE(directory->listedCount(), 30);

    DirectoryClient client(loopback(100), *directory);
    ProtoBuf::DirectoryPacket query;
    query.mutable_query()->set_page_size(GameDirectory::MaxPageSize);
    const QByteArray sent = directoryDatagram(query, querySize);
    QVERIFY(sent.size() <= qMax(querySize, 12));
    client.send(sent);
    const QList<QByteArray> answers = client.answersSoFar();
    QCOMPARE(answers.size(), answered ? 1 : 0);
    if (!answered)
        return;
    QVERIFY2(answers[0].size() <= sent.size(),
             qPrintable(QStringLiteral("%1 > %2").arg(answers[0].size()).arg(sent.size())));
    ProtoBuf::DirectoryPacket packet;
    QVERIFY(readDirectoryPacket(answers[0], &packet));
    QCOMPARE(packet.page().total(), 30u);
    ProtoBuf::DirectoryPage full;
    QVERIFY(client.queryPage(0, GameDirectory::MaxPageSize, &full));
    QVERIFY(full.entries_size() > 0 && full.entries_size() < 30);
    if (packet.page().entries_size() < full.entries_size()) {
        *packet.mutable_page()->add_entries() = full.entries(packet.page().entries_size());
        QVERIFY(packet.ByteSizeLong() > size_t(sent.size()));
    }

    // A registration gets its challenge only when it is as large.
    FakeGame *small = new FakeGame(loopback(30), games.get());
    ProtoBuf::DirectoryPacket registration;
    registration.mutable_registration()->set_game_port(small->port());
    const QByteArray unpadded = directoryDatagram(registration);
    QVERIFY(unpadded.size() < DirectoryChallengeSize);
    small->send(unpadded, directory->localAddress(), directory->localPort());
    small->send(directoryDatagram(registration, DirectoryChallengeSize), directory->localAddress(),
                directory->localPort());
    QTRY_COMPARE(small->challenges.size(), 1);
    QCOMPARE(small->challenges[0].size(), DirectoryChallengeSize);
    QCOMPARE(directory->counters().challengesSent, 31u);
}

void TestGameDirectory::badPacketsAreDroppedAndCounted_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("counter");

    ProtoBuf::DirectoryPacket query;
    query.mutable_query()->set_page_size(10);
    QTest::newRow("oversized query") << directoryDatagram(query, MaxDirectoryDatagram + 200) << "oversized";
    QTest::newRow("64 kB") << QByteArray(65000, 'x') << "oversized";
    QTest::newRow("junk") << QByteArray("GET / HTTP/1.0\r\n\r\n") << "unparsable";
    QTest::newRow("empty") << QByteArray() << "unparsable";
    QTest::newRow("a discovery probe") << QByteArray::fromHex("0d504d48431001") << "unparsable";
    QTest::newRow("truncated query") << directoryDatagram(query, 200).left(30) << "unparsable";
    QTest::newRow("a challenge") << directoryChallenge(QByteArray(DirectoryChallengeNonceSize, '\1')) << "unparsable";

    ProtoBuf::DirectoryPacket otherVersion = query;
    otherVersion.set_magic(DirectoryMagic);
    otherVersion.set_version(DirectoryVersion + 1);
    otherVersion.set_padding(std::string(100, '\0'));
    QTest::newRow("another version") << QByteArray::fromStdString(otherVersion.SerializeAsString()) << "wrong version";

    ProtoBuf::DirectoryPacket nothing;
    QTest::newRow("no request") << directoryDatagram(nothing, 100) << "invalid";
    ProtoBuf::DirectoryPacket two = query;
    two.mutable_leave()->set_game_port(7321);
    QTest::newRow("two requests") << directoryDatagram(two, 100) << "invalid";
    ProtoBuf::DirectoryPacket page;
    page.mutable_page()->set_total(5);
    QTest::newRow("a page") << directoryDatagram(page, 100) << "invalid";
    ProtoBuf::DirectoryPacket noPort;
    noPort.mutable_registration()->set_name("No port");
    QTest::newRow("registration without port") << directoryDatagram(noPort, 100) << "invalid";
    ProtoBuf::DirectoryPacket longName;
    longName.mutable_registration()->set_game_port(7321);
    longName.mutable_registration()->set_name(std::string(GameDirectory::MaxNameBytes + 1, 'n'));
    QTest::newRow("registration with a long name") << directoryDatagram(longName, 100) << "invalid";
    ProtoBuf::DirectoryPacket badPort;
    badPort.mutable_registration()->set_game_port(65536);
    QTest::newRow("registration of port 65536") << directoryDatagram(badPort, 100) << "invalid";
}

void TestGameDirectory::badPacketsAreDroppedAndCounted()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, counter);

    listedGame(loopback(2), QStringLiteral("Listed"));
    DirectoryClient client(loopback(100), *directory);
    const GameDirectory::Counters before = directory->counters();
    client.send(datagram);
    QVERIFY(client.answersSoFar().isEmpty());

    const GameDirectory::Counters after = directory->counters();
    const QMap<QString, quint64> grown = {
        {QStringLiteral("oversized"), after.oversized - before.oversized},
        {QStringLiteral("unparsable"), after.unparsable - before.unparsable},
        {QStringLiteral("wrong version"), after.wrongVersion - before.wrongVersion},
        {QStringLiteral("invalid"), after.invalid - before.invalid},
    };
    for (auto kind = grown.begin(); kind != grown.end(); ++kind)
        QCOMPARE(kind.value(), kind.key() == counter ? 1u : 0u);
    QCOMPARE(after.challengesSent, before.challengesSent);
    QCOMPARE(directory->listedCount(), 1);
}

void TestGameDirectory::capsTheGamesOfOneAddress()
{
    for (int i = 0; i < GameDirectory::GamesPerAddress; ++i)
        listedGame(loopback(2), QStringLiteral("Game %1").arg(i));
    FakeGame *overCap = new FakeGame(loopback(2), games.get());
    overCap->registerWith(directory->localAddress(), directory->localPort(), QStringLiteral("One too many"));
    DirectoryClient client(loopback(100), *directory);
    QVERIFY(client.answersSoFar().isEmpty());
    QVERIFY(overCap->challenges.isEmpty());
    QCOMPARE(directory->counters().overCap, 1u);

    // Renewals of the listed games and games of other addresses still count.
    listedGame(loopback(3), QStringLiteral("Elsewhere"));
    QCOMPARE(directory->listedCount(), GameDirectory::GamesPerAddress + 1);
    ProtoBuf::DirectoryPage page;
    QVERIFY(client.queryPage(0, 20, &page));
    for (const ProtoBuf::DirectoryEntry &entry : page.entries())
        QVERIFY(entry.game().name() != "One too many");
}

void TestGameDirectory::budgetsThePacketsOfOneAddress()
{
    DirectoryClient flooder(loopback(50), *directory);
    const int flood = 3 * GameDirectory::PacketsPerAddressAndSecond;
    for (int i = 0; i < flood; ++i)
        flooder.sendQuery(0, 10, 100);

    // Answers of another address are not held up by the flood.
    DirectoryClient other(loopback(51), *directory);
    QVERIFY(other.answersSoFar().isEmpty());
    QTRY_COMPARE(directory->counters().received, quint64(flood + 1));
    QCOMPARE(directory->counters().overBudget, quint64(flood - GameDirectory::PacketsPerAddressAndSecond));
    // Every answer to the flood was sent before the other address's.
    QCOMPARE(flooder.answersWaiting(), GameDirectory::PacketsPerAddressAndSecond);

    // The next second brings a new budget.
    clock.advance(1000);
    ProtoBuf::DirectoryPage page;
    QVERIFY(flooder.queryPage(0, 10, &page));
}

QTEST_GUILESS_MAIN(TestGameDirectory)
#include "tst_gamedirectory.moc"
