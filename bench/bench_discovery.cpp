// SPDX-License-Identifier: GPL-3.0-or-later
// A flood at a server's discovery port, and what the game's players see of
// it. One real server process (one player's seat and three bots) on a free
// loopback port with its discovery on another; this process holds the
// player, an ENet client, and an honest prober on 127.0.0.2 that sends one
// probe every half second. After a quiet phase, sender threads flood the
// discovery port with junk datagrams (or with valid probes) as fast as
// loopback takes them, bounded in time and in count. For both phases it prints the intervals
// between the player's tick updates (p50, p99, max) and its longest
// silence, the probes answered, and the server's processor share and memory
// (RSS now and at its peak).
//
// Run: build/bin/bench_discovery [--probes] [--seconds S] [--senders N] [--max-datagrams N]
// S is each phase's length (default 10, at most 60), N senders (default 2,
// at most 8) send at most --max-datagrams datagrams in all (default 20 million).
// Everything goes to 127.0.0.1 only.
#include "chompo.pb.h"
#include "net/discovery.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QVector>

#include <enet/enet.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using SteadyTime = std::chrono::steady_clock;

constexpr int Batch = 64;
constexpr int MaxSeconds = 60;
constexpr int MaxSenders = 8;
constexpr qint64 ProbeEveryMsec = 500;

qint64 nowMsec()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyTime::now().time_since_epoch()).count();
}

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

quint16 freeUdpPort()
{
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = loopback(0);
    bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

// Sends its share of the flood, batch by batch, until told to stop or the
// shared count is spent.
void flood(quint16 port, bool probes, std::atomic<bool> *running, std::atomic<long> *left, std::atomic<long> *sent)
{
    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in target = loopback(port);
    if (sender < 0 || connect(sender, reinterpret_cast<const sockaddr *>(&target), sizeof target) != 0)
        return;
    std::mt19937 random(static_cast<unsigned>(port) + static_cast<unsigned>(sender));
    QVector<QByteArray> datagrams;
    for (int i = 0; i < Batch; ++i) {
        if (probes) {
            datagrams << discoveryProbe(random());
            continue;
        }
        QByteArray junk(8 + static_cast<int>(random() % 120), '\0');
        for (char &byte : junk)
            byte = static_cast<char>(random());
        datagrams << junk;
    }
    mmsghdr messages[Batch] = {};
    iovec pieces[Batch];
    for (int i = 0; i < Batch; ++i) {
        pieces[i].iov_base = datagrams[i].data();
        pieces[i].iov_len = static_cast<size_t>(datagrams[i].size());
        messages[i].msg_hdr.msg_iov = &pieces[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    while (running->load() && left->fetch_sub(Batch) > 0) {
        const int count = sendmmsg(sender, messages, Batch, 0);
        if (count > 0)
            sent->fetch_add(count);
    }
    close(sender);
}

struct Phase {
    QVector<float> intervals;
    // The longest time without an update, the phase's end included.
    qint64 longestSilence = 0;
    int probes = 0;
    int answers = 0;
};

class DiscoveryBench
{
public:
    bool start(const QByteArray &serverPath);
    void play(qint64 untilMsec, Phase *phase);
    void report(const char *name, const Phase &phase, double seconds, double cpuSeconds) const;
    double serverCpuSeconds() const;
    void stop();

    quint16 discoveryPort = 0;

private:
    pid_t server = -1;
    quint16 gamePort = 0;
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
    int prober = -1;
    qint64 lastUpdateMsec = 0;
    qint64 nextProbeMsec = 0;
};

bool DiscoveryBench::start(const QByteArray &serverPath)
{
    gamePort = freeUdpPort();
    discoveryPort = freeUdpPort();
    const QByteArray game = QByteArray::number(gamePort);
    const QByteArray discovery = QByteArray::number(discoveryPort);
    server = fork();
    if (server == 0) {
        const int nowhere = open("/dev/null", O_RDWR);
        dup2(nowhere, STDIN_FILENO);
        dup2(nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
        execl(serverPath.constData(), serverPath.constData(), "--bind", "127.0.0.1", "--port", game.constData(),
              "--discovery-port", discovery.constData(), "--maxplayers", "4", "--bots", "3", "--rounds", "0",
              static_cast<char *>(nullptr));
        _exit(127);
    }
    // The prober is a source of its own, apart from the flood's 127.0.0.1.
    prober = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in own = loopback(0);
    own.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1);
    bind(prober, reinterpret_cast<const sockaddr *>(&own), sizeof own);
    const sockaddr_in target = loopback(discoveryPort);
    connect(prober, reinterpret_cast<const sockaddr *>(&target), sizeof target);
    host = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = gamePort;
    // The server may not listen yet: ask until it seats the player.
    const qint64 deadline = nowMsec() + 10000;
    while (nowMsec() < deadline) {
        peer = enet_host_connect(host, &address, 1, 0);
        ENetEvent event;
        while (enet_host_service(host, &event, 200) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
                return true;
            }
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                break;
        }
    }
    return false;
}

void DiscoveryBench::play(qint64 untilMsec, Phase *phase)
{
    ENetEvent event;
    while (nowMsec() < untilMsec) {
        const qint64 now = nowMsec();
        if (now >= nextProbeMsec) {
            nextProbeMsec = now + ProbeEveryMsec;
            const QByteArray probe = discoveryProbe(static_cast<quint64>(now));
            if (send(prober, probe.constData(), static_cast<size_t>(probe.size()), 0) > 0)
                ++phase->probes;
        }
        char answer[MaxDiscoveryDatagram];
        while (recv(prober, answer, sizeof answer, 0) > 0)
            ++phase->answers;
        if (enet_host_service(host, &event, 5) <= 0 || event.type != ENET_EVENT_TYPE_RECEIVE)
            continue;
        ProtoBuf::MapUpdate update;
        const bool tick = update.ParseFromArray(event.packet->data, static_cast<int>(event.packet->dataLength))
            && update.eating_order_size() == 0;
        enet_packet_destroy(event.packet);
        const qint64 arrived = nowMsec();
        // Round starts come from the rounds' own timer, not from the tick.
        if (tick && lastUpdateMsec > 0)
            phase->intervals << static_cast<float>(arrived - lastUpdateMsec);
        if (lastUpdateMsec > 0)
            phase->longestSilence = std::max(phase->longestSilence, arrived - lastUpdateMsec);
        lastUpdateMsec = arrived;
    }
    phase->longestSilence = std::max(phase->longestSilence, nowMsec() - lastUpdateMsec);
}

double DiscoveryBench::serverCpuSeconds() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(server));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? (fields.at(11).toDouble() + fields.at(12).toDouble()) / sysconf(_SC_CLK_TCK) : 0;
}

void DiscoveryBench::report(const char *name, const Phase &phase, double seconds, double cpuSeconds) const
{
    QVector<float> sorted = phase.intervals;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&sorted](double fraction) {
        return sorted.isEmpty() ? 0.0
                                : sorted.at(std::min(sorted.size() - 1, static_cast<int>(fraction * sorted.size())));
    };
    long rss = 0;
    long peak = 0;
    QFile status(QStringLiteral("/proc/%1/status").arg(server));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').first().toLong();
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    std::printf("%-6s tick interval p50 %.1f  p99 %.1f  max %.1f ms (%d intervals in %.0f s), longest silence %lld ms\n"
                "       probes answered %d of %d; server: %.1f %% of one core, RSS %.1f MiB (peak %.1f MiB)\n",
                name, at(0.5), at(0.99), sorted.isEmpty() ? 0.0 : sorted.last(), sorted.size(), seconds,
                static_cast<long long>(phase.longestSilence), phase.answers, phase.probes, 100.0 * cpuSeconds / seconds,
                rss / 1024.0, peak / 1024.0);
    std::fflush(stdout);
}

void DiscoveryBench::stop()
{
    if (server > 0) {
        kill(server, SIGKILL);
        waitpid(server, nullptr, 0);
    }
    if (host)
        enet_host_destroy(host);
    if (prober >= 0)
        close(prober);
}

} // namespace

int main(int argc, char *argv[])
{
    bool probes = false;
    int seconds = 10;
    int senders = 2;
    long maxDatagrams = 20 * 1000 * 1000;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--probes")
            probes = true;
        else if (argument == "--seconds" && i + 1 < argc)
            seconds = std::clamp(atoi(argv[++i]), 1, MaxSeconds);
        else if (argument == "--senders" && i + 1 < argc)
            senders = std::clamp(atoi(argv[++i]), 1, MaxSenders);
        else if (argument == "--max-datagrams" && i + 1 < argc)
            maxDatagrams = std::max(0L, atol(argv[++i]));
        else {
            std::fprintf(stderr, "Usage: %s [--probes] [--seconds S] [--senders N] [--max-datagrams N]\n", argv[0]);
            return 1;
        }
    }
    if (enet_initialize() != 0)
        return 1;
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    const QByteArray directory(self, static_cast<int>(std::max<ssize_t>(length, 0)));
    DiscoveryBench bench;
    if (!bench.start(directory.left(directory.lastIndexOf('/') + 1) + "server")) {
        std::fprintf(stderr, "bench_discovery: the server did not seat the player\n");
        bench.stop();
        return 1;
    }
    std::printf("bench_discovery: %d sender(s) of %s, %d s quiet, then %d s of flood\n", senders,
                probes ? "valid probes" : "junk", seconds, seconds);

    Phase quiet;
    double cpu = bench.serverCpuSeconds();
    bench.play(nowMsec() + seconds * 1000, &quiet);
    bench.report("quiet", quiet, seconds, bench.serverCpuSeconds() - cpu);

    std::atomic<bool> running{true};
    std::atomic<long> left{maxDatagrams};
    std::atomic<long> sent{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < senders; ++i)
        threads.emplace_back(flood, bench.discoveryPort, probes, &running, &left, &sent);
    Phase flooded;
    cpu = bench.serverCpuSeconds();
    const qint64 started = nowMsec();
    bench.play(started + seconds * 1000, &flooded);
    const double floodCpu = bench.serverCpuSeconds() - cpu;
    running = false;
    for (std::thread &thread : threads)
        thread.join();
    std::printf("flood: %.2f million datagrams a second sent\n", sent.load() / 1e6 / ((nowMsec() - started) / 1000.0));
    bench.report("flood", flooded, seconds, floodCpu);
    bench.stop();
    enet_deinitialize();
    return 0;
}
