// SPDX-License-Identifier: GPL-3.0-or-later
// A player process for the fault suites: connects to a server, takes its
// seat and then plays, floods or idles as told, until the server lets it go
// or its time is up. Its last line sums up what it saw:
//   end updates=N hash=H round=R1,R2,.. game=G1,G2,.. data=D sent=S
// where hash covers every update in arrival order, data is the data word of
// the disconnect (absent when its time ran out first) and sent counts the
// messages of a flood.

#include "chompo.pb.h"
#include "model/direction.h"
#include "model/map.h"
#include "net/handshake.h"
#include "net/transport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QPoint>
#include <QQueue>
#include <QRandomGenerator>
#include <QScopedPointer>
#include <QStringList>
#include <QThread>
#include <QUdpSocket>

#include <enet/enet.h>

#include <cstdio>

namespace {

constexpr enet_uint32 PatientTimeout = 30000;

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString joined(const google::protobuf::RepeatedField<quint32> &values)
{
    QStringList texts;
    for (quint32 value : values)
        texts << QString::number(value);
    return texts.join(QLatin1Char(','));
}

// Follows the maze and the figures through the updates and steers the own
// figure towards the one that may eat it, so that a round ends soon.
class Seeker
{
public:
    explicit Seeker(quint32 color)
        : ownColor(color)
    {
    }

    void apply(const ProtoBuf::MapUpdate &update)
    {
        if (update.field_size() != MapWidth * MapHeight)
            return;
        const bool roundStarts = update.eating_order_size() > 0;
        if (roundStarts) {
            hunter = 0;
            own = target = QPoint(-1, -1);
            for (int i = 0; i + 1 < update.eating_order_size(); ++i) {
                if (update.eating_order(i + 1) == ownColor)
                    hunter = update.eating_order(i);
            }
        }
        for (int i = 0; i < update.field_size(); ++i) {
            const quint32 word = update.field(i);
            const QPoint cell(i / MapHeight, i % MapHeight);
            if (roundStarts)
                wall[cell.x()][cell.y()] = (word & Cell::Block) && !(word & ColorMask);
            if ((word & Cell::Actor) && !(word & Cell::Death)) {
                if ((word & ColorMask) == ownColor)
                    own = cell;
                else if ((word & ColorMask) == hunter)
                    target = cell;
            }
        }
    }

    // The wire code of the step towards the hunter, 0 when there is none.
    quint32 wish() const
    {
        if (!hunter || own == target || !inside(own) || !inside(target))
            return 0;
        int distance[MapWidth][MapHeight];
        for (auto &column : distance)
            std::fill(std::begin(column), std::end(column), -1);
        QQueue<QPoint> queue;
        queue.enqueue(target);
        distance[target.x()][target.y()] = 0;
        while (!queue.isEmpty()) {
            const QPoint cell = queue.dequeue();
            for (Direction direction : Steps) {
                const QPoint next = cell + directionVector(direction);
                if (inside(next) && !wall[next.x()][next.y()] && distance[next.x()][next.y()] < 0) {
                    distance[next.x()][next.y()] = distance[cell.x()][cell.y()] + 1;
                    queue.enqueue(next);
                }
            }
        }
        for (Direction direction : Steps) {
            const QPoint next = own + directionVector(direction);
            if (inside(next) && distance[next.x()][next.y()] >= 0
                && distance[next.x()][next.y()] < distance[own.x()][own.y()])
                return directionToBits(direction, 0);
        }
        return 0;
    }

private:
    static constexpr Direction Steps[] = {Direction::Left, Direction::Right, Direction::Up, Direction::Down};

    static bool inside(const QPoint &cell)
    {
        return cell.x() >= 0 && cell.x() < MapWidth && cell.y() >= 0 && cell.y() < MapHeight;
    }

    quint32 ownColor;
    quint32 hunter = 0;
    bool wall[MapWidth][MapHeight] = {};
    QPoint own{-1, -1};
    QPoint target{-1, -1};
};

class FaultPeer
{
public:
    struct Plan {
        QByteArray server;
        quint16 port = 0;
        quint16 localPort = 0;
        QString flood;
        int rate = 0;
        bool steer = false;
        bool watch = false;
        bool patient = false;
        QByteArray name;
        qint64 leaveAfter = -1;
        qint64 duration = 60000;
    };

    explicit FaultPeer(const Plan &orders)
        : plan(orders)
    {
    }

    int run()
    {
        ENetAddress local{ENET_HOST_ANY, plan.localPort};
        host = enet_host_create(plan.localPort ? &local : nullptr, 1, 1, 0, 0);
        ENetAddress address;
        if (!host || enet_address_set_host(&address, plan.server.constData()) != 0)
            return 2;
        address.port = plan.port;
        peer = enet_host_connect(host, &address, 1, plan.watch ? ConnectData::SendsFirstMessage : ConnectData::Plain);
        if (!peer)
            return 2;
        // As the server waits for its players: a packet lost time and again
        // on a lossy link does not end the connection before 30 s.
        if (plan.patient)
            enet_peer_timeout(peer, 0, PatientTimeout, PatientTimeout);

        clock.start();
        while (clock.elapsed() < plan.duration && !ended) {
            if (connected && !plan.flood.isEmpty())
                flood();
            if (connected && plan.leaveAfter >= 0 && clock.elapsed() >= plan.leaveAfter) {
                enet_peer_disconnect(peer, 0);
                plan.leaveAfter = -1;
            }
            service(1);
        }
        say(QStringLiteral("end updates=%1 hash=%2 round=%3 game=%4 %5sent=%6")
                .arg(updates)
                .arg(QString::fromLatin1(hash.result().toHex().left(16)))
                .arg(joined(last.round_points()), joined(last.game_points()))
                .arg(ended ? QStringLiteral("data=%1 ").arg(disconnectData) : QString())
                .arg(sent));
        if (peer && !ended)
            enet_peer_reset(peer);
        enet_host_destroy(host);
        return 0;
    }

private:
    void service(enet_uint32 wait)
    {
        ENetEvent event;
        while (enet_host_service(host, &event, wait) > 0) {
            wait = 0;
            switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                // A watcher introduces itself, which lets the server seat
                // it as a spectator once the seats are taken.
                if (plan.watch) {
                    ProtoBuf::ClientUpdate update;
                    update.set_new_direction(0);
                    sendMessage(update, peer, host);
                }
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                receive(*packetPayload(event.packet));
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                disconnectData = event.data;
                say(QStringLiteral("disconnected data=%1 after=%2").arg(event.data).arg(clock.elapsed()));
                ended = true;
                connected = false;
                peer = nullptr;
                return;
            default:
                break;
            }
        }
    }

    void receive(const QByteArray &payload)
    {
        if (!seeker) {
            ProtoBuf::Init init;
            if (!init.ParseFromArray(payload.constData(), payload.size()))
                return;
            seeker.reset(new Seeker(init.color()));
            connected = true;
            floodStart = clock.elapsed();
            say(QStringLiteral("seated color=%1 maxplayers=%2").arg(init.color()).arg(init.maxplayers()));
            return;
        }
        if (!last.ParseFromArray(payload.constData(), payload.size()))
            return;
        ++updates;
        hash.addData(payload);
        if (!plan.steer)
            return;
        seeker->apply(last);
        const quint32 wish = seeker->wish();
        if (wish && wish != held) {
            held = wish;
            ProtoBuf::ClientUpdate update;
            update.set_new_direction(wish);
            sendMessage(update, peer, host);
        }
    }

    // Sends what is due at the planned rate since the seat was taken, in
    // batches that ENet packs together.
    void flood()
    {
        const qint64 due = plan.rate * (clock.elapsed() - floodStart) / 1000;
        const qint64 batch = qMin<qint64>(due - sent, qMax(1, plan.rate / 100));
        for (qint64 i = 0; i < batch; ++i) {
            QByteArray bytes;
            if (plan.flood == QLatin1String("random")) {
                bytes.resize(1 + QRandomGenerator::global()->bounded(32));
                for (char &byte : bytes)
                    byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
            } else {
                ProtoBuf::ClientUpdate update;
                update.set_new_direction(0x400u << (sent % 4));
                if (plan.flood == QLatin1String("names"))
                    update.set_name(plan.name.constData(), size_t(plan.name.size()));
                bytes = *serializeMessage(update);
            }
            ENetPacket *packet = enet_packet_create(bytes.constData(), size_t(bytes.size()), ENET_PACKET_FLAG_RELIABLE);
            if (enet_peer_send(peer, 0, packet) < 0) {
                enet_packet_destroy(packet);
                return;
            }
            ++sent;
        }
    }

    Plan plan;
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
    QScopedPointer<Seeker> seeker;
    QElapsedTimer clock;
    qint64 floodStart = 0;
    qint64 sent = 0;
    int updates = 0;
    quint32 held = 0;
    bool connected = false;
    bool ended = false;
    enet_uint32 disconnectData = 0;
    ProtoBuf::MapUpdate last;
    QCryptographicHash hash{QCryptographicHash::Sha1};
};

// Sends datagrams of random bytes at the server's port for the whole
// duration, without ever speaking ENet.
int floodRaw(const FaultPeer::Plan &plan)
{
    QUdpSocket socket;
    const QHostAddress server(QString::fromLatin1(plan.server));
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    while (clock.elapsed() < plan.duration) {
        const qint64 due = plan.rate * clock.elapsed() / 1000;
        for (; sent < due; ++sent) {
            QByteArray bytes(1 + QRandomGenerator::global()->bounded(64), Qt::Uninitialized);
            for (char &byte : bytes)
                byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
            socket.writeDatagram(bytes, server, plan.port);
        }
        QThread::msleep(1);
    }
    say(QStringLiteral("end sent=%1").arg(sent));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({
        {"server", "Address of the server.", "address", "127.0.0.1"},
        {"port", "Port of the server.", "port"},
        {"local-port", "Port of this peer's own socket.", "port", "0"},
        {"flood",
         "Send 'valid' messages, messages with 'names' of --name-bytes bytes or 'random' bytes as fast as "
         "--rate says, or 'raw' datagrams of random bytes without a connection.",
         "kind"},
        {"name-bytes", "Length of each name of a 'names' flood.", "bytes", "1000"},
        {"patient",
         "Give the connection 30 s before a packet that is never acknowledged ends it, as the server "
         "gives its players."},
        {"watch",
         "Introduce itself as a client that may watch, so that it is seated as a spectator when the "
         "seats are taken."},
        {"rate", "Messages a second for --flood.", "count", "1000"},
        {"steer", "Steer towards the figure that may eat this one."},
        {"leave-after", "Disconnect after this many ms.", "ms", "-1"},
        {"duration", "Give up after this many ms.", "ms", "60000"},
    });
    parser.process(application);

    FaultPeer::Plan plan;
    plan.server = parser.value("server").toLatin1();
    plan.port = static_cast<quint16>(parser.value("port").toUInt());
    plan.localPort = static_cast<quint16>(parser.value("local-port").toUInt());
    plan.flood = parser.value("flood");
    plan.rate = parser.value("rate").toInt();
    plan.steer = parser.isSet("steer");
    plan.watch = parser.isSet("watch");
    plan.patient = parser.isSet("patient");
    plan.name = QByteArray(parser.value("name-bytes").toInt(), 'n');
    plan.leaveAfter = parser.value("leave-after").toLongLong();
    plan.duration = parser.value("duration").toLongLong();
    if (plan.flood == QLatin1String("raw"))
        return floodRaw(plan);
    if (enet_initialize() != 0)
        return 2;
    const int status = FaultPeer(plan).run();
    enet_deinitialize();
    return status;
}
