#include "loopback.h"

#include <cerrno>
#include <poll.h>

namespace {

std::function<void(ENetSocket)> currentTurn;
bool inTurn = false;

} // namespace

void Loopback::setTurn(const std::function<void(ENetSocket waiting)> &turn)
{
    currentTurn = turn;
}

ENetHost *Loopback::createHost(size_t peerCount)
{
    ENetAddress address;
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    return enet_host_create(&address, peerCount, 1, 0, 0);
}

ENetAddress Loopback::addressOf(const ENetHost *host)
{
    return host->address;
}

// Takes the place of ENet's own wait, which libenet calls through the
// dynamic linker: the same answer, but after the other hosts' turn and
// without waiting for the time-out.
extern "C" int enet_socket_wait(ENetSocket socket, enet_uint32 *condition, enet_uint32)
{
    if (currentTurn && !inTurn) {
        inTurn = true;
        currentTurn(socket);
        inTurn = false;
    }

    pollfd descriptor{socket, 0, 0};
    if (*condition & ENET_SOCKET_WAIT_SEND)
        descriptor.events |= POLLOUT;
    if (*condition & ENET_SOCKET_WAIT_RECEIVE)
        descriptor.events |= POLLIN;
    const int ready = poll(&descriptor, 1, 0);
    if (ready < 0) {
        if (errno == EINTR && (*condition & ENET_SOCKET_WAIT_INTERRUPT)) {
            *condition = ENET_SOCKET_WAIT_INTERRUPT;
            return 0;
        }
        return -1;
    }
    *condition = ENET_SOCKET_WAIT_NONE;
    if (descriptor.revents & POLLOUT)
        *condition |= ENET_SOCKET_WAIT_SEND;
    if (descriptor.revents & POLLIN)
        *condition |= ENET_SOCKET_WAIT_RECEIVE;
    return 0;
}
