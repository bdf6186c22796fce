// SPDX-License-Identifier: GPL-3.0-or-later
#include "loopback.h"

#include "virtualclock.h"

#include <QByteArray>
#include <QHash>
#include <QQueue>

#include <cstring>

namespace {

// Far above any descriptor the process holds: a socket number that reached
// the system by mistake fails there instead of touching a real file.
constexpr ENetSocket FirstSocket = 1 << 24;
// The ports of this in-process network: ENet's socket calls are answered
// here and no system socket is ever made, so two runs cannot clash.
constexpr enet_uint16 FirstPort = 40000;
// What a socket holds before it drops what arrives, as the system's
// receive buffer would (ENet asks for 256 KiB).
constexpr int ReceiveBufferSize = 256 * 1024;

struct Datagram {
    ENetAddress from;
    QByteArray bytes;
};

struct Socket {
    ENetAddress address;
    QQueue<Datagram> arrived;
    int queuedBytes = 0;
};

struct Network {
    QHash<ENetSocket, Socket> sockets;
    QHash<enet_uint16, ENetSocket> ports;
    ENetSocket nextSocket = FirstSocket;
    enet_uint16 nextPort = FirstPort;
};

Network &network()
{
    static Network state;
    return state;
}

std::function<void(ENetSocket)> currentTurn;
bool inTurn = false;

enet_uint32 loopbackHost()
{
    static const enet_uint32 host = [] {
        ENetAddress address;
        enet_address_set_host_ip(&address, "127.0.0.1");
        return address.host;
    }();
    return host;
}

} // namespace

void Loopback::setTurn(const std::function<void(ENetSocket waiting)> &turn)
{
    currentTurn = turn;
}

void Loopback::reset()
{
    network() = Network();
    VirtualClock::reset();
}

ENetHost *Loopback::createHost(size_t peerCount)
{
    ENetAddress address;
    address.host = loopbackHost();
    address.port = 0;
    return enet_host_create(&address, peerCount, 1, 0, 0);
}

ENetAddress Loopback::addressOf(const ENetHost *host)
{
    return host->address;
}

// These take the place of ENet's socket layer, which libenet calls through
// the dynamic linker. Every socket gets its port when it is made, as an
// unbound datagram socket gets one with its first send.
extern "C" ENetSocket enet_socket_create(ENetSocketType type)
{
    if (type != ENET_SOCKET_TYPE_DATAGRAM)
        return ENET_SOCKET_NULL;
    Network &net = network();
    const ENetSocket socket = net.nextSocket++;
    Socket &created = net.sockets[socket];
    created.address.host = loopbackHost();
    created.address.port = net.nextPort++;
    net.ports.insert(created.address.port, socket);
    return socket;
}

extern "C" int enet_socket_bind(ENetSocket socket, const ENetAddress *address)
{
    Network &net = network();
    const auto found = net.sockets.find(socket);
    if (found == net.sockets.end())
        return -1;
    if (!address || address->port == 0 || address->port == found->address.port)
        return 0;
    if (net.ports.contains(address->port))
        return -1;
    net.ports.remove(found->address.port);
    found->address.port = address->port;
    net.ports.insert(address->port, socket);
    return 0;
}

extern "C" int enet_socket_get_address(ENetSocket socket, ENetAddress *address)
{
    const auto found = network().sockets.constFind(socket);
    if (found == network().sockets.constEnd())
        return -1;
    *address = found->address;
    return 0;
}

extern "C" int enet_socket_set_option(ENetSocket, ENetSocketOption, int)
{
    return 0;
}

extern "C" int enet_socket_get_option(ENetSocket, ENetSocketOption, int *value)
{
    *value = 0;
    return 0;
}

extern "C" int enet_socket_shutdown(ENetSocket, ENetSocketShutdown)
{
    return 0;
}

extern "C" void enet_socket_destroy(ENetSocket socket)
{
    Network &net = network();
    const auto found = net.sockets.find(socket);
    if (found == net.sockets.end())
        return;
    net.ports.remove(found->address.port);
    net.sockets.erase(found);
}

extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress *address, const ENetBuffer *buffers,
                                size_t bufferCount)
{
    Network &net = network();
    const auto sender = net.sockets.constFind(socket);
    if (sender == net.sockets.constEnd())
        return -1;
    size_t length = 0;
    for (size_t i = 0; i < bufferCount; ++i)
        length += buffers[i].dataLength;
    QByteArray bytes;
    bytes.reserve(static_cast<int>(length));
    for (size_t i = 0; i < bufferCount; ++i)
        bytes.append(static_cast<const char *>(buffers[i].data), static_cast<int>(buffers[i].dataLength));
    // Like UDP: what has no receiver, or finds its buffer full, is lost
    // without a word to the sender.
    const auto receiver
        = address->host == sender->address.host ? net.ports.constFind(address->port) : net.ports.constEnd();
    if (receiver != net.ports.constEnd()) {
        Socket &target = net.sockets[receiver.value()];
        if (target.queuedBytes + bytes.size() <= ReceiveBufferSize) {
            target.queuedBytes += bytes.size();
            target.arrived.enqueue(Datagram{sender->address, bytes});
        }
    }
    return bytes.size();
}

extern "C" int enet_socket_receive(ENetSocket socket, ENetAddress *address, ENetBuffer *buffers, size_t bufferCount)
{
    const auto found = network().sockets.find(socket);
    if (found == network().sockets.end())
        return -1;
    if (found->arrived.isEmpty())
        return 0;
    const Datagram datagram = found->arrived.dequeue();
    found->queuedBytes -= datagram.bytes.size();
    if (address)
        *address = datagram.from;
    // ENet takes a datagram cut short by its buffers for an error.
    size_t copied = 0;
    for (size_t i = 0; i < bufferCount && copied < size_t(datagram.bytes.size()); ++i) {
        const size_t part = qMin(buffers[i].dataLength, size_t(datagram.bytes.size()) - copied);
        std::memcpy(buffers[i].data, datagram.bytes.constData() + copied, part);
        copied += part;
    }
    return copied < size_t(datagram.bytes.size()) ? -1 : datagram.bytes.size();
}

// The harnesses name hosts by number only; the system's resolver would
// read its files on every connect.
extern "C" int enet_address_set_host(ENetAddress *address, const char *hostName)
{
    return enet_address_set_host_ip(address, hostName);
}

extern "C" int enet_socket_wait(ENetSocket socket, enet_uint32 *condition, enet_uint32 timeout)
{
    if (currentTurn && !inTurn) {
        inTurn = true;
        currentTurn(socket);
        inTurn = false;
    }

    const auto found = network().sockets.constFind(socket);
    const bool readable = found != network().sockets.constEnd() && !found->arrived.isEmpty();
    const enet_uint32 asked = *condition;
    *condition = ENET_SOCKET_WAIT_NONE;
    if (asked & ENET_SOCKET_WAIT_SEND)
        *condition |= ENET_SOCKET_WAIT_SEND;
    if ((asked & ENET_SOCKET_WAIT_RECEIVE) && readable)
        *condition |= ENET_SOCKET_WAIT_RECEIVE;
    if (*condition == ENET_SOCKET_WAIT_NONE)
        VirtualClock::clock().advance(timeout);
    return 0;
}
