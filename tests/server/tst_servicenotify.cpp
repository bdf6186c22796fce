// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/serverprocess.h"
#include "protocolclient.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <enet/enet.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The service manager's end of the notification protocol: a datagram
// socket that keeps every report with the time it came, in ms.
class NotifySocket
{
public:
    struct Report {
        qint64 at;
        QByteArray text;
    };

    // name: a path, or '@' and an abstract name.
    bool open(const QByteArray &name)
    {
        socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        if (name.startsWith('@'))
            address.sun_path[0] = '\0';
        const socklen_t length
            = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + static_cast<size_t>(name.size()));
        clock.start();
        return socket >= 0 && bind(socket, reinterpret_cast<const sockaddr *>(&address), length) == 0;
    }
    ~NotifySocket()
    {
        if (socket >= 0)
            close(socket);
    }
    void read()
    {
        char buffer[4096];
        for (ssize_t size; (size = recv(socket, buffer, sizeof buffer, 0)) > 0;)
            reports.append({clock.elapsed(), QByteArray(buffer, static_cast<int>(size))});
    }
    bool has(const QByteArray &text) const
    {
        return std::any_of(reports.cbegin(), reports.cend(), [&](const Report &report) { return report.text == text; });
    }
    // The times of the watchdog's pings from the given time on.
    QList<qint64> pingsSince(qint64 since) const
    {
        QList<qint64> times;
        for (const Report &report : reports) {
            if (report.text == "WATCHDOG=1" && report.at >= since)
                times << report.at;
        }
        return times;
    }
    qint64 now() const { return clock.elapsed(); }

    QList<Report> reports;

private:
    int socket = -1;
    QElapsedTimer clock;
};

} // namespace

// The server's reports to a service manager, read from a socket of the
// test's own: ready when it listens, its seats and round as the status, and
// the watchdog's ping from its waiting loop and its tick, which stops with
// the tick.
class TestServiceNotify : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void reportsAndWatchdog_data();
    void reportsAndWatchdog();
    void journalPriorities_data();
    void journalPriorities();

private:
    // Reads the socket, serving the client too, until the report came.
    bool waitFor(NotifySocket &notify, ProtocolClient *client, const QByteArray &text, int timeout);
};

void TestServiceNotify::initTestCase()
{
    QCOMPARE(enet_initialize(), 0);
}

void TestServiceNotify::cleanupTestCase()
{
    enet_deinitialize();
}

void TestServiceNotify::cleanup()
{
    qunsetenv("NOTIFY_SOCKET");
    qunsetenv("WATCHDOG_USEC");
}

bool TestServiceNotify::waitFor(NotifySocket &notify, ProtocolClient *client, const QByteArray &text, int timeout)
{
    QElapsedTimer clock;
    for (clock.start(); clock.elapsed() < timeout; QTest::qWait(20)) {
        if (client) {
            QByteArray payload;
            client->receive(&payload, 0);
        }
        notify.read();
        if (notify.has(text))
            return true;
    }
    return false;
}

namespace {

// Whether the process stands still by a stop signal, as /proc tells.
bool processStopped(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state follows the program's name, which is in parentheses.
    const int end = line.lastIndexOf(')');
    return end > 0 && line.size() > end + 2 && line.at(end + 2) == 'T';
}

}

void TestServiceNotify::reportsAndWatchdog_data()
{
    QTest::addColumn<bool>("abstract");
    QTest::newRow("abstract socket") << true;
    QTest::newRow("socket file") << false;
}

void TestServiceNotify::reportsAndWatchdog()
{
    QFETCH(bool, abstract);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray name = abstract ? QByteArray("@chompo-notify-test-") + QByteArray::number(getpid())
                                     : QFile::encodeName(folder.filePath(QStringLiteral("notify")));
    NotifySocket notify;
    QVERIFY(notify.open(name));
    qputenv("NOTIFY_SOCKET", name);
    // One ping every quarter: every 250 ms, once a tick.
    qputenv("WATCHDOG_USEC", "1000000");

    ServerProcess server;
    QVERIFY(server.start({"--maxplayers", "3", "--bots", "1", "--rounds", "2"}));
    QVERIFY(waitFor(notify, nullptr, "READY=1", 3000));
    QVERIFY(waitFor(notify, nullptr, "STATUS=Waiting for players: 0 of 2 seats", 3000));
    // The waiting loop pings too.
    const qint64 waiting = notify.now();
    QTest::qWait(1200);
    notify.read();
    QVERIFY2(notify.pingsSince(waiting).size() >= 3, qPrintable(QString::number(notify.pingsSince(waiting).size())));

    ProtocolClient first;
    QVERIFY(first.connectTo(server.port()));
    ProtoBuf::Init init;
    QVERIFY(first.receiveInit(&init));
    QVERIFY(waitFor(notify, &first, "STATUS=Waiting for players: 1 of 2 seats", 3000));
    ProtocolClient second;
    QVERIFY(second.connectTo(server.port()));
    QVERIFY(second.receiveInit(&init));
    QVERIFY(waitFor(notify, &first, "STATUS=2 of 3 seats, round 1 of 2", 3000));

    // The tick pings as often as the watchdog asks, and not at all once
    // the process stands still.
    const qint64 playing = notify.now();
    QTest::qWait(1000);
    notify.read();
    const QList<qint64> pings = notify.pingsSince(playing);
    QVERIFY2(pings.size() >= 3 && pings.size() <= 5, qPrintable(QString::number(pings.size())));
    QVERIFY(::kill(static_cast<pid_t>(server.processId()), SIGSTOP) == 0);
    // The signal stops the process only once the system gets to it; a ping
    // may still be on its way as it lands.
    QTRY_VERIFY_WITH_TIMEOUT(processStopped(server.processId()), 2000);
    QTest::qWait(50);
    notify.read();
    const qint64 stopped = notify.now();
    QTest::qWait(1500);
    notify.read();
    QCOMPARE(notify.pingsSince(stopped), QList<qint64>());
    QVERIFY(::kill(static_cast<pid_t>(server.processId()), SIGCONT) == 0);
    const qint64 resumed = notify.now();
    QTRY_VERIFY_WITH_TIMEOUT((notify.read(), !notify.pingsSince(resumed).isEmpty()), 1000);

    // The end of the game is announced before the goodbyes, which may take
    // longer than the watchdog waits.
    QVERIFY(::kill(static_cast<pid_t>(server.processId()), SIGTERM) == 0);
    QVERIFY(waitFor(notify, nullptr, "STOPPING=1", 5000));
}

void TestServiceNotify::journalPriorities_data()
{
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QByteArray>("errors");
    // The shell names its standard error, the server's, as systemd does.
    const QString journal = QStringLiteral("$(stat -L -c %d:%i /proc/self/fd/2)");
    QTest::newRow("an error") << journal << "--maxplayers 2"
                              << QByteArray("<3>2 player game is not supported (who wins if a player gets eaten?) \n");
    QTest::newRow("every line of an error")
        << journal << "--port 0" << QByteArray("<3>Invalid port-option: 0 \n<3>Port must be between 1 and 65535 \n");
    QTest::newRow("stderr elsewhere") << "1:1"
                                      << "--maxplayers 2"
                                      << QByteArray(
                                             "2 player game is not supported (who wins if a player gets eaten?) \n");
}

void TestServiceNotify::journalPriorities()
{
    QFETCH(QString, stream);
    QFETCH(QString, arguments);
    QFETCH(QByteArray, errors);
    QProcess server;
    server.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("JOURNAL_STREAM=%1 exec \"$0\" %2").arg(stream, arguments),
                  qEnvironmentVariable("CHOMPO_BIN_DIR") + QStringLiteral("/server")});
    QVERIFY(server.waitForFinished(5000));
    QCOMPARE(server.exitCode(), 1);
    QByteArray written = server.readAllStandardError();
    // The toolkit's own word about a missing runtime folder is no concern here.
    written.replace(QByteArray("<4>QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'\n"), "");
    written.replace(QByteArray("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'\n"), "");
    QCOMPARE(written, errors);
}

QTEST_MAIN(TestServiceNotify)
#include "tst_servicenotify.moc"
