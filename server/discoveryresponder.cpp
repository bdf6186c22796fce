#include "discoveryresponder.h"

#include "net/discovery.h"

#include <QHostAddress>
#include <QNetworkDatagram>

namespace {
const qint64 WindowMsec = 1000;
const int MaxSendersKept = 4096;
}

DiscoveryResponder::DiscoveryResponder(GameState gameState, QObject *parent)
    : QObject(parent)
    , state(std::move(gameState))
{
    clock.start();
    connect(&socket, &QUdpSocket::readyRead, this, &DiscoveryResponder::answerPending);
}

bool DiscoveryResponder::open(const QHostAddress &address, quint16 port)
{
    return socket.bind(address, port);
}

QString DiscoveryResponder::errorString() const
{
    return socket.errorString();
}

void DiscoveryResponder::answerPending()
{
    while (socket.hasPendingDatagrams()) {
        // Larger datagrams are read only as far as needed to see that they are.
        const QNetworkDatagram datagram = socket.receiveDatagram(MaxDiscoveryDatagram + 1);
        if (!datagram.isValid())
            continue;
        const QByteArray reply = discoveryReply(datagram.data(), state());
        if (reply.isEmpty() || !admit(datagram.senderAddress()))
            continue;
        socket.writeDatagram(reply, datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()));
    }
}

bool DiscoveryResponder::admit(const QHostAddress &sender)
{
    const qint64 now = clock.elapsed();
    if (now - all.start >= WindowMsec)
        all = Window{now, 0};
    if (all.answers >= AnswersPerSecond)
        return false;

    forgetOldSenders(now);
    Window &window = senders[sender.toString()];
    if (now - window.start >= WindowMsec)
        window = Window{now, 0};
    if (window.answers >= AnswersPerSenderAndSecond)
        return false;
    ++window.answers;
    ++all.answers;
    return true;
}

void DiscoveryResponder::forgetOldSenders(qint64 now)
{
    if (senders.size() < MaxSendersKept)
        return;
    for (auto entry = senders.begin(); entry != senders.end();) {
        if (now - entry.value().start >= WindowMsec)
            entry = senders.erase(entry);
        else
            ++entry;
    }
}
