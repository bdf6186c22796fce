// SPDX-License-Identifier: GPL-3.0-or-later
// One game directory on this machine at many registered games: the real
// chompo-directory program on a loopback port, and this process playing every
// game and then many clients. Each game registers from an address of its own
// of 127.1.0.0/16 (eight games to an address, on eight ports, as the cap per
// address allows) and answers its challenge from there; the clients query
// pages from the addresses of 127.2.0.0/16, so that no address outruns its
// budget. Prints the games the directory holds, the registration time, the
// queries answered per second with the answer time's p50, p99 and maximum
// (with a fixed number of queries in flight), the queries lost, and the
// directory's memory (VmRSS) empty, full and after the queries. The games
// register again, as their renewals would, until the directory holds all of
// them: a datagram may go missing.
//
// Run: build/bin/bench_directory [--games N] [--seconds S] [--in-flight Q]
// for example  build/bin/bench_directory --games 10000 --seconds 10
// --games is the number of games, at most 100000 (default 10000); --seconds
// the time the clients query (default 10, at most 30, well below the
// entries' lifetime); --in-flight the queries kept outstanding (default 16).
// All traffic goes to loopback; the game sockets are bound to every address
// so that they take the challenges sent to their 127.1.x.y, and answer only
// datagrams that come from the directory.
#include "directory.pb.h"
#include "net/directory.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QUdpSocket>
#include <QVector>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using SteadyTime = std::chrono::steady_clock;

constexpr int GamesPerAddress = 8;
constexpr quint32 GameNetwork = 0x7f010000; // 127.1.0.0
constexpr quint32 ClientNetwork = 0x7f020000; // 127.2.0.0
// The clients' addresses: few enough that the directory's table of budgets
// keeps them all, enough that none sends 20 queries a second.
constexpr int ClientAddresses = 16384;
constexpr int PageSize = 25;
// Registrations sent before their challenges are awaited: a larger burst of
// challenges overflows the loopback's backlog of 1000 packets.
constexpr int RegistrationBatch = 64;
constexpr int RegistrationRounds = 5;
constexpr double RoundWaitSeconds = 5;
constexpr int LostAfterMsec = 500;

double secondsSince(SteadyTime::time_point start)
{
    return std::chrono::duration<double>(SteadyTime::now() - start).count();
}

// The n-th host of a /16, skipping .0 and .255 of each /24.
quint32 hostAddress(quint32 network, int n)
{
    return network | quint32((n / 254) << 8) | quint32(n % 254 + 1);
}

int udpSocketOnEveryAddress()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    const int buffer = 4 << 20;
    ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        std::perror("bind");
        std::exit(1);
    }
    return fd;
}

quint16 localPort(int fd)
{
    sockaddr_in address = {};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
}

// Sends from the given loopback address of the socket's port.
int sendsFailed = 0;

void sendFrom(int fd, const QByteArray &data, quint32 from, quint16 toPort)
{
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(toPort);
    iovec part = {const_cast<char *>(data.constData()), size_t(data.size())};
    char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message = {};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr *header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info = {};
    info.ipi_spec_dst.s_addr = htonl(from);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    if (::sendmsg(fd, &message, 0) < 0)
        ++sendsFailed;
}

struct Received {
    QByteArray data;
    quint32 from = 0;
    quint16 fromPort = 0;
    // The address it was sent to.
    quint32 to = 0;
};

bool receive(int fd, Received *received)
{
    char buffer[2048];
    char control[CMSG_SPACE(sizeof(in_pktinfo))];
    sockaddr_in from = {};
    iovec part = {buffer, sizeof buffer};
    msghdr message = {};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t size = ::recvmsg(fd, &message, 0);
    if (size < 0)
        return false;
    received->data = QByteArray(buffer, int(size));
    received->from = ntohl(from.sin_addr.s_addr);
    received->fromPort = ntohs(from.sin_port);
    received->to = 0;
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            received->to = ntohl(info.ipi_addr.s_addr);
        }
    }
    return true;
}

qint64 residentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int optionValue(const QStringList &arguments, const QString &name, int fallback, int least, int most)
{
    const int at = arguments.indexOf(name);
    if (at < 0)
        return fallback;
    bool isNumber = false;
    const int value = arguments.value(at + 1).toInt(&isNumber);
    if (!isNumber || value < least || value > most) {
        std::fprintf(stderr, "%s takes a number from %d to %d\n", qPrintable(name), least, most);
        std::exit(1);
    }
    return value;
}

// The directory's page total, asked from the client address n.
int listedTotal(int fd, quint16 directoryPort, int n)
{
    ProtoBuf::DirectoryPacket query;
    query.mutable_query()->set_page_size(1);
    sendFrom(fd, directoryDatagram(query, 64), hostAddress(ClientNetwork, n), directoryPort);
    pollfd waiting = {fd, POLLIN, 0};
    Received received;
    while (::poll(&waiting, 1, 1000) > 0 && receive(fd, &received)) {
        ProtoBuf::DirectoryPacket packet;
        if (readDirectoryPacket(received.data, &packet) && packet.has_page())
            return int(packet.page().total());
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const int gameCount = optionValue(arguments, QStringLiteral("--games"), 10000, 1, 100000);
    const int seconds = optionValue(arguments, QStringLiteral("--seconds"), 10, 1, 30);
    const int inFlight = optionValue(arguments, QStringLiteral("--in-flight"), 16, 1, 256);

    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    const quint16 directoryPort = probe.localPort();
    probe.close();
    QProcess directory;
    directory.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    directory.start(QCoreApplication::applicationDirPath() + QStringLiteral("/chompo-directory"),
                    {QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                     QString::number(directoryPort)});
    if (!directory.waitForStarted() || !directory.waitForReadyRead(5000)) {
        std::fprintf(stderr, "The directory did not start\n");
        return 1;
    }
    std::printf("%s", directory.readAll().constData());
    const qint64 pid = directory.processId();
    const qint64 emptyKilobytes = residentKilobytes(pid);

    // The games: socket i holds the i-th game of every address.
    QVector<int> gameSockets;
    for (int i = 0; i < GamesPerAddress; ++i)
        gameSockets << udpSocketOnEveryAddress();
    const int client = udpSocketOnEveryAddress();
    QVector<pollfd> waiting;
    for (int fd : gameSockets)
        waiting.append(pollfd{fd, POLLIN, 0});

    int answered = 0;
    const auto answerChallenges = [&](int timeoutMsec) {
        while (::poll(waiting.data(), nfds_t(waiting.size()), timeoutMsec) > 0) {
            for (const pollfd &ready : qAsConst(waiting)) {
                Received received;
                while ((ready.revents & POLLIN) && receive(ready.fd, &received)) {
                    if (received.from != INADDR_LOOPBACK || received.fromPort != directoryPort)
                        continue;
                    const QByteArray answer = directoryChallengeAnswer(received.data.constData(), received.data.size());
                    if (!answer.isEmpty()) {
                        sendFrom(ready.fd, answer, received.to, directoryPort);
                        ++answered;
                    }
                }
            }
            timeoutMsec = 0;
        }
    };

    const auto registerGame = [&](int game) {
        const int socketIndex = game % GamesPerAddress;
        ProtoBuf::DirectoryPacket packet;
        ProtoBuf::DirectoryRegistration *registration = packet.mutable_registration();
        registration->set_game_port(localPort(gameSockets[socketIndex]));
        registration->set_name(QStringLiteral("Bench game %1").arg(game, 6, 10, QLatin1Char('0')).toStdString());
        registration->set_seats(4);
        registration->set_humans(uint(game % 4));
        registration->set_bots(1);
        registration->set_rounds(3);
        registration->set_state(game % 3 ? ProtoBuf::DIRECTORY_PLAYING : ProtoBuf::DIRECTORY_WAITING);
        sendFrom(gameSockets[socketIndex], directoryDatagram(packet, DirectoryChallengeSize),
                 hostAddress(GameNetwork, game / GamesPerAddress), directoryPort);
    };
    // Every game registers, and renews as it would every 20 s, until all
    // are held. Each round waits for a new second of every address's budget.
    const auto registrationStart = SteadyTime::now();
    int held = 0;
    int rounds = 0;
    while (held < gameCount && rounds < RegistrationRounds) {
        if (rounds++ > 0)
            ::usleep(1100 * 1000);
        for (int game = 0; game < gameCount; ++game) {
            registerGame(game);
            if (game % RegistrationBatch == RegistrationBatch - 1)
                answerChallenges(5);
        }
        // A directory that falls behind on a busy machine sends the last
        // challenges late; a round ends when every game had its challenge.
        const auto roundEnd = SteadyTime::now();
        while (answered < rounds * gameCount && secondsSince(roundEnd) < RoundWaitSeconds)
            answerChallenges(100);
        held = listedTotal(client, directoryPort, rounds);
    }
    const double registrationSeconds = secondsSince(registrationStart);
    const qint64 fullKilobytes = residentKilobytes(pid);
    std::printf("games registered %d in %d rounds, challenges answered %d, games held %d, in %.2f s; "
                "sends refused here %d\n",
                gameCount, rounds, answered, held, registrationSeconds, sendsFailed);

    // The clients: a query from each address in turn, a fixed number in
    // flight, each matched to its answer by the address it was sent from.
    const int pages = std::max(1, (held + PageSize - 1) / PageSize);
    QVector<SteadyTime::time_point> sentAt(ClientAddresses);
    QVector<bool> outstanding(ClientAddresses, false);
    QVector<double> answerMicroseconds;
    int nextAddress = 1;
    int sentCount = 0;
    int lost = 0;
    int entriesReceived = 0;
    int largerThanQuery = 0;
    ProtoBuf::DirectoryPacket query;
    query.mutable_query()->set_page_size(PageSize);
    const auto sendQuery = [&] {
        // A query of its own size; the answer may fill it.
        query.mutable_query()->set_page_index(quint32(sentCount % pages));
        const int n = nextAddress;
        nextAddress = nextAddress % (ClientAddresses - 1) + 1;
        if (outstanding[n])
            ++lost;
        outstanding[n] = true;
        sentAt[n] = SteadyTime::now();
        sendFrom(client, directoryDatagram(query, MaxDirectoryDatagram), hostAddress(ClientNetwork, n), directoryPort);
        ++sentCount;
    };
    const QByteArray sizeOfQuery = directoryDatagram(query, MaxDirectoryDatagram);
    const auto queryStart = SteadyTime::now();
    for (int i = 0; i < inFlight; ++i)
        sendQuery();
    pollfd clientWaiting = {client, POLLIN, 0};
    while (secondsSince(queryStart) < seconds) {
        if (::poll(&clientWaiting, 1, LostAfterMsec) <= 0) {
            // Every query in flight is taken as lost and sent anew.
            for (int i = 0; i < inFlight; ++i)
                sendQuery();
            continue;
        }
        Received received;
        while (receive(client, &received)) {
            const int n
                = int(received.to & 0xffff) ? int((received.to >> 8 & 0xff) * 254 + (received.to & 0xff) - 1) : -1;
            if (received.fromPort != directoryPort || n <= 0 || n >= ClientAddresses || !outstanding[n])
                continue;
            outstanding[n] = false;
            answerMicroseconds << std::chrono::duration<double, std::micro>(SteadyTime::now() - sentAt[n]).count();
            ProtoBuf::DirectoryPacket packet;
            if (readDirectoryPacket(received.data, &packet))
                entriesReceived += packet.page().entries_size();
            if (received.data.size() > sizeOfQuery.size())
                ++largerThanQuery;
            sendQuery();
        }
    }
    const double querySeconds = secondsSince(queryStart);
    const qint64 afterKilobytes = residentKilobytes(pid);

    std::sort(answerMicroseconds.begin(), answerMicroseconds.end());
    const auto percentile = [&](double fraction) {
        return answerMicroseconds.isEmpty()
            ? 0.0
            : answerMicroseconds[std::min(answerMicroseconds.size() - 1, int(fraction * answerMicroseconds.size()))];
    };
    std::printf("queries answered %d in %.1f s: %.0f queries/s, %.1f games a page, %d in flight; "
                "answer time p50 %.0f us, p99 %.0f us, max %.0f us; lost %d; answers larger than the query %d\n",
                answerMicroseconds.size(), querySeconds, answerMicroseconds.size() / querySeconds,
                answerMicroseconds.isEmpty() ? 0.0 : double(entriesReceived) / answerMicroseconds.size(), inFlight,
                percentile(0.5), percentile(0.99), percentile(1.0), lost, largerThanQuery);
    std::printf("directory VmRSS: empty %lld kB, with %d games %lld kB, after the queries %lld kB\n",
                static_cast<long long>(emptyKilobytes), held, static_cast<long long>(fullKilobytes),
                static_cast<long long>(afterKilobytes));

    ::kill(pid_t(pid), SIGTERM);
    directory.waitForFinished(5000);
    std::printf("%s", directory.readAll().constData());
    for (int fd : gameSockets)
        ::close(fd);
    ::close(client);
    return held == gameCount ? 0 : 1;
}
