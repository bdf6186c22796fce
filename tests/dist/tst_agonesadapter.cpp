#include "fixtures/freeport.h"
#include "protocolclient.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <enet/enet.h>

namespace {
// The REST side of the Agones SDK sidecar: answers every POST with an empty
// JSON object and keeps the paths in the order they came.
class FakeSdk : public QObject
{
public:
    FakeSdk()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool listen() { return server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return server.serverPort(); }

    QStringList calls;

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &request = pending[socket];
        request += socket->readAll();
        const int headerEnd = request.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QRegularExpression lengthHeader(QStringLiteral("(?i)\r\ncontent-length: *(\\d+)"));
        const int length = lengthHeader.match(QString::fromLatin1(request.left(headerEnd))).captured(1).toInt();
        if (request.size() < headerEnd + 4 + length)
            return;
        calls.append(QString::fromLatin1(request.split(' ').value(1)));
        pending.remove(socket);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                      "Connection: close\r\n\r\n{}");
        socket->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> pending;
};
}

// The adapter between one game server and the Agones SDK: Ready once the
// server listens, Allocated with the first player, Healthy while it runs,
// Shutdown when the game is over, whatever way it ended.
class TestAgonesAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeGame();
    void serverThatCannotStart();

private:
    void startAdapter(QProcess &adapter, quint16 port, const QStringList &arguments);

    FakeSdk sdk;
};

void TestAgonesAdapter::initTestCase()
{
    QCOMPARE(enet_initialize(), 0);
    QVERIFY(sdk.listen());
}

void TestAgonesAdapter::cleanupTestCase()
{
    enet_deinitialize();
}

void TestAgonesAdapter::startAdapter(QProcess &adapter, quint16 port, const QStringList &arguments)
{
    sdk.calls.clear();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("AGONES_SDK_HTTP_PORT"), QString::number(sdk.port()));
    environment.insert(QStringLiteral("CHOMPO_SERVER"), qEnvironmentVariable("CHOMPO_BIN_DIR") + QStringLiteral("/server"));
    environment.insert(QStringLiteral("CHOMPO_PORT"), QString::number(port));
    environment.insert(QStringLiteral("CHOMPO_HEALTH_SECONDS"), QStringLiteral("1"));
    adapter.setProcessEnvironment(environment);
    adapter.setProcessChannelMode(QProcess::MergedChannels);
    adapter.start(qEnvironmentVariable("CHOMPO_SOURCE_DIR") + QStringLiteral("/deploy/agones/chompo-agones"), arguments);
}

void TestAgonesAdapter::wholeGame()
{
    const quint16 port = freeUdpPort();
    QProcess adapter;
    // Without a rejoin window the last player's leaving ends the game at once.
    startAdapter(adapter, port, {"--maxplayers", "1", "--bots", "0", "--rounds", "0", "--rejoin-seconds", "0"});
    QTRY_VERIFY_WITH_TIMEOUT(sdk.calls.contains(QStringLiteral("/ready")), 15000);
    QVERIFY(!sdk.calls.contains(QStringLiteral("/allocate")));

    ProtocolClient player;
    QVERIFY(player.connectTo(port));
    ProtoBuf::Init init;
    QVERIFY(player.receiveInit(&init));
    QTRY_VERIFY_WITH_TIMEOUT(sdk.calls.contains(QStringLiteral("/allocate")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(sdk.calls.count(QStringLiteral("/health")) >= 2, 10000);

    // The last player leaving ends the game.
    player.disconnect();
    QTRY_COMPARE_WITH_TIMEOUT(adapter.state(), QProcess::NotRunning, 15000);
    const QString output = QString::fromLocal8Bit(adapter.readAll());
    QVERIFY2(output.contains(QStringLiteral("[Connect] No more real players left. Exiting...")), qPrintable(output));
    QCOMPARE(adapter.exitCode(), 0);
    QCOMPARE(sdk.calls.count(QStringLiteral("/ready")), 1);
    QCOMPARE(sdk.calls.count(QStringLiteral("/allocate")), 1);
    QCOMPARE(sdk.calls.last(), QStringLiteral("/shutdown"));
    QVERIFY(sdk.calls.indexOf(QStringLiteral("/ready")) < sdk.calls.indexOf(QStringLiteral("/allocate")));
}

void TestAgonesAdapter::serverThatCannotStart()
{
    QProcess adapter;
    startAdapter(adapter, freeUdpPort(), {"--maxplayers", "2"});
    QTRY_COMPARE_WITH_TIMEOUT(adapter.state(), QProcess::NotRunning, 15000);
    QCOMPARE(adapter.exitCode(), 1);
    QVERIFY(!sdk.calls.contains(QStringLiteral("/ready")));
    QCOMPARE(sdk.calls.value(sdk.calls.size() - 1), QStringLiteral("/shutdown"));
}

QTEST_MAIN(TestAgonesAdapter)
#include "tst_agonesadapter.moc"
