// SPDX-License-Identifier: GPL-3.0-or-later
// Many games at once on one machine: N real server processes, each on its
// own free loopback port with one human seat and three bots, and this one
// process holding the N players, each an ENet client that steers now and
// then as a player would. For every N it prints the intervals between
// consecutive tick updates seen by the players (p50, p99, p99.9, max), the
// bytes each player receives per second, the players dropped, and the
// servers' processor time and memory, and how often a server sleeps and
// wakes: its voluntary context switches per second, in play and, for a few
// more servers that no player joins, while it waits for its players.
//
// Run: build/bin/bench_load [--cpus LIST] [--seconds S] [--warmup S] [--compact] N...
// for example  build/bin/bench_load --cpus 0,1 50 100 200 500 1000
// --cpus pins every server, once it plays, to those processors (taskset's
// list form, such as 0,1 or 0-3); --seconds is the measured time per N (default 30) after
// --warmup seconds of play (default 5). Round starts, which come from the
// rounds' own timer, are left out of the intervals. With --compact the
// player of every second game asks for compact updates, and the bytes per
// second are printed for both kinds of player too.
#include "chompo.pb.h"
#include "net/handshake.h"
#include "net/transport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QVector>

#include <enet/enet.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <errno.h>
#include <fcntl.h>
#include <random>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A player whose updates stop for this long counts as dropped.
constexpr qint64 SilenceLimitMsec = 3000;
// Every host is serviced at least this often, for ENet's own traffic; a
// host with something to read is serviced at once.
constexpr qint64 ServiceAllMsec = 250;
// Servers started beside the games that nobody joins: they wait for their
// players throughout.
constexpr int WaitingServers = 4;
// Bytes of the IPv4 and UDP headers of every datagram.
constexpr int IpUdpHeaderBytes = 28;
const quint32 directionCodes[] = {0x400, 0x800, 0x1000, 0x2000};

qint64 nowNsec()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// A loopback port that nobody held a moment ago.
quint16 freeUdpPort()
{
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

bool parseCpus(const QByteArray &list, cpu_set_t *cpus)
{
    CPU_ZERO(cpus);
    for (const QByteArray &part : list.split(',')) {
        const QList<QByteArray> range = part.split('-');
        bool firstOk = false;
        bool lastOk = false;
        const int first = range.first().toInt(&firstOk);
        const int last = range.last().toInt(&lastOk);
        if (!firstOk || !lastOk || range.size() > 2 || first > last || last >= CPU_SETSIZE)
            return false;
        for (int cpu = first; cpu <= last; ++cpu)
            CPU_SET(cpu, cpus);
    }
    return true;
}

// One game: its server process and the player this process plays in it.
struct Game {
    pid_t server = -1;
    quint16 port = 0;
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
    bool seated = false;
    bool dropped = false;
    // Connects with ConnectData::ReadsCompactUpdates.
    bool compact = false;
    qint64 lastTickNsec = 0;
    qint64 nextSteerNsec = 0;
    QVector<float> intervals;
};

class LoadBench
{
public:
    LoadBench(const QByteArray &program, const cpu_set_t *processors, bool compactHalf)
        : serverPath(program)
        , cpus(processors)
        , compactPlayers(compactHalf)
    {
    }

    bool run(int count, int warmupSeconds, int seconds);

private:
    void startServer(Game &game);
    pid_t startServerProcess(quint16 port);
    bool connectPlayer(Game &game);
    void service(Game &game, bool measuring);
    void serviceUntil(qint64 endNsec, bool measuring);
    void steer(Game &game, qint64 now);
    double serversCpuSeconds() const;
    void report(int count, int seconds, double cpuSeconds, quint64 bytes, quint64 datagrams, qint64 playingSwitches,
                qint64 waitingSwitches);
    void stopAll();
    void pin(pid_t process) const;

    QByteArray serverPath;
    const cpu_set_t *cpus;
    bool compactPlayers;
    // The bytes received by the players that asked for compact updates, of
    // the last measurement.
    quint64 compactBytes = 0;
    QVector<Game> games;
    QVector<pid_t> waiting;
    std::mt19937 random{7};
    // The players' sockets that have something to read.
    int readiness = -1;
    qint64 lastWakeNsec = 0;
    qint64 lastFullPassNsec = 0;
    // The longest this process took between two looks at the sockets: a
    // delay of its own that shows in the intervals it measures.
    qint64 longestPassNsec = 0;
};

void LoadBench::startServer(Game &game)
{
    game.port = freeUdpPort();
    game.server = startServerProcess(game.port);
}

pid_t LoadBench::startServerProcess(quint16 gamePort)
{
    const QByteArray port = QByteArray::number(gamePort);
    const pid_t pid = fork();
    if (pid == 0) {
        const int nowhere = open("/dev/null", O_RDWR);
        dup2(nowhere, STDIN_FILENO);
        dup2(nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
        // The players' sockets are this process's, not the server's.
        close_range(STDERR_FILENO + 1, ~0U, 0);
        execl(serverPath.constData(), serverPath.constData(), "--bind", "127.0.0.1", "--port", port.constData(),
              "--maxplayers", "4", "--bots", "3", "--rounds", "0", static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

// The voluntary context switches of every thread of a process so far.
qint64 voluntarySwitches(pid_t process)
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(process));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(24).trimmed().toLongLong();
        }
    }
    return total;
}

qint64 voluntarySwitches(const QVector<pid_t> &processes)
{
    qint64 total = 0;
    for (pid_t process : processes)
        total += voluntarySwitches(process);
    return total;
}

void LoadBench::pin(pid_t process) const
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(process));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        sched_setaffinity(task.toInt(), sizeof(cpu_set_t), cpus);
}

bool LoadBench::connectPlayer(Game &game)
{
    if (!game.host)
        game.host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (!game.host)
        return false;
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = game.port;
    const enet_uint32 data = game.compact ? ConnectData::SendsFirstMessage | ConnectData::ReadsCompactUpdates : 0;
    game.peer = enet_host_connect(game.host, &address, 1, data);
    return game.peer;
}

void LoadBench::steer(Game &game, qint64 now)
{
    if (now < game.nextSteerNsec)
        return;
    // A player changes direction every one to three seconds.
    game.nextSteerNsec = now + (1000 + static_cast<qint64>(random() % 2000)) * 1000 * 1000;
    ProtoBuf::ClientUpdate update;
    update.set_new_direction(directionCodes[random() % 4]);
    sendMessage(update, game.peer, game.host);
}

void LoadBench::service(Game &game, bool measuring)
{
    ENetEvent event;
    while (game.host && enet_host_service(game.host, &event, 0) > 0) {
        const qint64 now = nowNsec();
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (game.compact) {
                ProtoBuf::ClientUpdate hello;
                hello.set_new_direction(0);
                sendMessage(hello, game.peer, game.host);
            }
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            // A server not listening yet: ask again. A seated player lost.
            if (game.seated || !connectPlayer(game))
                game.dropped = true;
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            const SharedBytes payload = packetPayload(event.packet);
            enet_packet_destroy(event.packet);
            if (!game.seated) {
                ProtoBuf::Init init;
                game.seated = init.ParseFromArray(payload->constData(), payload->size());
                break;
            }
            ProtoBuf::MapUpdate update;
            if (!update.ParseFromArray(payload->constData(), payload->size()) || update.eating_order_size() > 0)
                break;
            if (measuring && game.lastTickNsec > 0)
                game.intervals << static_cast<float>((now - game.lastTickNsec) / 1e6);
            game.lastTickNsec = now;
            break;
        }
        default:
            break;
        }
    }
    if (game.seated && !game.dropped)
        steer(game, nowNsec());
}

void LoadBench::serviceUntil(qint64 endNsec, bool measuring)
{
    epoll_event ready[256];
    while (nowNsec() < endNsec) {
        const int count = epoll_wait(readiness, ready, 256, 1);
        const qint64 now = nowNsec();
        if (measuring && lastWakeNsec > 0)
            longestPassNsec = std::max(longestPassNsec, now - lastWakeNsec);
        for (int i = 0; i < count; ++i)
            service(games[static_cast<int>(ready[i].data.u32)], measuring);
        if (now - lastFullPassNsec > ServiceAllMsec * 1000 * 1000) {
            lastFullPassNsec = now;
            for (Game &game : games)
                service(game, measuring);
        }
        lastWakeNsec = nowNsec();
    }
}

double LoadBench::serversCpuSeconds() const
{
    double total = 0;
    for (const Game &game : games) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(game.server));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The fields after the command name, which is in parentheses.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12)
            total += (fields.at(11).toDouble() + fields.at(12).toDouble()) / sysconf(_SC_CLK_TCK);
    }
    return total;
}

// Sums of the servers' resident and proportional memory and the highest peak, in KiB.
void memoryOf(const QVector<Game> &games, long *rss, long *pss, long *peak)
{
    *rss = *pss = *peak = 0;
    for (const Game &game : games) {
        QFile status(QStringLiteral("/proc/%1/status").arg(game.server));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmRSS:"))
                    *rss += line.mid(6).trimmed().split(' ').first().toLong();
                else if (line.startsWith("VmHWM:"))
                    *peak = std::max(*peak, line.mid(6).trimmed().split(' ').first().toLong());
            }
        }
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(game.server));
        if (rollup.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : rollup.readAll().split('\n')) {
                if (line.startsWith("Pss:"))
                    *pss += line.mid(4).trimmed().split(' ').first().toLong();
            }
        }
    }
}

void LoadBench::report(int count, int seconds, double cpuSeconds, quint64 bytes, quint64 datagrams,
                       qint64 playingSwitches, qint64 waitingSwitches)
{
    QVector<float> intervals;
    int dropped = 0;
    int silent = 0;
    for (const Game &game : games) {
        intervals += game.intervals;
        dropped += game.dropped;
        silent += !game.dropped && nowNsec() - game.lastTickNsec > SilenceLimitMsec * 1000 * 1000;
    }
    std::sort(intervals.begin(), intervals.end());
    const auto at = [&intervals](double fraction) {
        return intervals.isEmpty()
            ? 0.0
            : intervals.at(std::min(intervals.size() - 1, static_cast<int>(fraction * intervals.size())));
    };
    long rss = 0;
    long pss = 0;
    long peak = 0;
    memoryOf(games, &rss, &pss, &peak);
    const double perClient = static_cast<double>(bytes) / count / seconds;
    const double perClientWire = static_cast<double>(bytes + datagrams * IpUdpHeaderBytes) / count / seconds;
    std::printf("N=%d  interval p50 %.1f  p99 %.1f  p99.9 %.1f  max %.1f ms (%d intervals)  dropped %d, silent %d\n",
                count, at(0.5), at(0.99), at(0.999), intervals.isEmpty() ? 0.0 : intervals.last(), intervals.size(),
                dropped, silent);
    std::printf("      players' loop: longest pass %.1f ms\n", longestPassNsec / 1e6);
    std::printf("      per player %.0f B/s with ENet headers, %.0f B/s with UDP/IP headers\n", perClient,
                perClientWire);
    if (compactPlayers) {
        const int compactCount = count / 2;
        const int oldCount = count - compactCount;
        std::printf("      per old player %.0f B/s, per compact player %.0f B/s with ENet headers\n",
                    static_cast<double>(bytes - compactBytes) / oldCount / seconds,
                    compactCount > 0 ? static_cast<double>(compactBytes) / compactCount / seconds : 0.0);
    }
    std::printf("      servers: %.1f %% of one core in all (%.3f %% each), RSS %.1f MiB in all (PSS %.1f MiB, peak "
                "%.1f MiB of one)\n",
                100.0 * cpuSeconds / seconds, 100.0 * cpuSeconds / seconds / count, rss / 1024.0, pss / 1024.0,
                peak / 1024.0);
    std::printf("      voluntary context switches per server and second: %.2f in play, %.2f waiting for players (%d "
                "servers)\n",
                static_cast<double>(playingSwitches) / count / seconds,
                static_cast<double>(waitingSwitches) / waiting.size() / seconds, static_cast<int>(waiting.size()));
    std::fflush(stdout);
}

void LoadBench::stopAll()
{
    for (pid_t server : qAsConst(waiting)) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    waiting.clear();
    for (Game &game : games) {
        if (game.server > 0)
            kill(game.server, SIGTERM);
    }
    const qint64 deadline = nowNsec() + qint64(10) * 1000 * 1000 * 1000;
    for (Game &game : games) {
        // The server says goodbye to its player before it exits.
        while (game.server > 0 && waitpid(game.server, nullptr, WNOHANG) == 0) {
            if (nowNsec() > deadline) {
                kill(game.server, SIGKILL);
                waitpid(game.server, nullptr, 0);
                break;
            }
            serviceUntil(nowNsec() + 1000 * 1000, false);
        }
        game.server = -1;
    }
    for (Game &game : games) {
        if (game.host)
            enet_host_destroy(game.host);
    }
    games.clear();
    if (readiness >= 0)
        close(readiness);
    readiness = -1;
}

bool LoadBench::run(int count, int warmupSeconds, int seconds)
{
    games.resize(count);
    for (int i = 0; i < count; ++i)
        games[i].compact = compactPlayers && i % 2 == 1;
    for (Game &game : games) {
        startServer(game);
        if (game.server < 0 || !connectPlayer(game)) {
            std::fprintf(stderr, "bench_load: game %d of %d could not start: %s\n",
                         static_cast<int>(&game - games.data()) + 1, count, strerror(errno));
            stopAll();
            return false;
        }
    }
    for (int i = 0; i < WaitingServers; ++i)
        waiting << startServerProcess(freeUdpPort());
    readiness = epoll_create1(0);
    for (int i = 0; i < games.size(); ++i) {
        epoll_event interest = {};
        interest.events = EPOLLIN;
        interest.data.u32 = static_cast<quint32>(i);
        epoll_ctl(readiness, EPOLL_CTL_ADD, static_cast<int>(games[i].host->socket), &interest);
    }
    lastWakeNsec = 0;
    longestPassNsec = 0;
    // Seating: a server that failed (its port taken meanwhile) gets a new one.
    const qint64 seatingDeadline = nowNsec() + (60 + count / 5) * qint64(1000 * 1000 * 1000);
    for (;;) {
        serviceUntil(nowNsec() + 100 * 1000 * 1000, false);
        int seated = 0;
        for (Game &game : games) {
            seated += game.seated;
            if (!game.seated && waitpid(game.server, nullptr, WNOHANG) == game.server) {
                startServer(game);
                if (game.server < 0 || !connectPlayer(game))
                    game.dropped = true;
            }
        }
        if (seated == count)
            break;
        if (nowNsec() > seatingDeadline) {
            std::fprintf(stderr, "bench_load: only %d of %d players seated\n", seated, count);
            stopAll();
            return false;
        }
    }

    // Pinned only once they play: a thousand programs starting up on two
    // processors would take minutes.
    if (cpus) {
        for (const Game &game : qAsConst(games))
            pin(game.server);
    }
    serviceUntil(nowNsec() + qint64(warmupSeconds) * 1000 * 1000 * 1000, false);
    quint64 bytes = 0;
    quint64 datagrams = 0;
    for (Game &game : games) {
        game.host->totalReceivedData = 0;
        game.host->totalReceivedPackets = 0;
    }
    QVector<pid_t> playing;
    for (const Game &game : qAsConst(games))
        playing << game.server;
    const double cpuBefore = serversCpuSeconds();
    const qint64 playingBefore = voluntarySwitches(playing);
    const qint64 waitingBefore = voluntarySwitches(waiting);
    serviceUntil(nowNsec() + qint64(seconds) * 1000 * 1000 * 1000, true);
    const double cpuSeconds = serversCpuSeconds() - cpuBefore;
    const qint64 playingSwitches = voluntarySwitches(playing) - playingBefore;
    const qint64 waitingSwitches = voluntarySwitches(waiting) - waitingBefore;
    compactBytes = 0;
    for (const Game &game : games) {
        bytes += game.host->totalReceivedData;
        datagrams += game.host->totalReceivedPackets;
        if (game.compact)
            compactBytes += game.host->totalReceivedData;
    }
    report(count, seconds, cpuSeconds, bytes, datagrams, playingSwitches, waitingSwitches);
    stopAll();
    return true;
}

// Each player holds one socket and each server one process.
void raiseFileLimit()
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QList<int> counts;
    int seconds = 30;
    int warmup = 5;
    cpu_set_t cpus;
    bool pinned = false;
    bool compact = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--seconds" && i + 1 < argc)
            seconds = std::max(1, atoi(argv[++i]));
        else if (argument == "--warmup" && i + 1 < argc)
            warmup = std::max(0, atoi(argv[++i]));
        else if (argument == "--compact")
            compact = true;
        else if (argument == "--cpus" && i + 1 < argc && parseCpus(argv[i + 1], &cpus)) {
            pinned = true;
            ++i;
        } else if (argument.toInt() > 0)
            counts << argument.toInt();
        else {
            std::fprintf(stderr, "Usage: %s [--cpus LIST] [--seconds S] [--warmup S] [--compact] N...\n", argv[0]);
            return 1;
        }
    }
    if (counts.isEmpty())
        counts = {50, 100, 200, 500, 1000};

    raiseFileLimit();
    // A player whose server went away must not end this process.
    signal(SIGPIPE, SIG_IGN);
    if (enet_initialize() != 0)
        return 1;
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    const QByteArray directory = QByteArray(self, static_cast<int>(std::max<ssize_t>(length, 0)));
    const QByteArray serverPath = directory.left(directory.lastIndexOf('/') + 1) + "server";

    std::printf("bench_load: one player and three bots per server, %d s measured after %d s, servers %s\n", seconds,
                warmup, pinned ? "pinned" : "not pinned");
    LoadBench bench(serverPath, pinned ? &cpus : nullptr, compact);
    int status = 0;
    for (int count : qAsConst(counts)) {
        if (!bench.run(count, warmup, seconds))
            status = 1;
    }
    enet_deinitialize();
    return status;
}
