// SPDX-License-Identifier: GPL-3.0-or-later
#include "discoveryresponder.h"

#include "net/discovery.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>

DiscoveryResponder::DiscoveryResponder(GameState gameState, QObject *parent)
    : DiscoveryResponder(std::move(gameState), nullptr, parent)
{
}

DiscoveryResponder::DiscoveryResponder(GameState gameState, const Clock *time, QObject *parent)
    : QObject(parent)
    , state(std::move(gameState))
    , clock(time ? time : &steadyClock)
{
    connect(&socket, &QUdpSocket::readyRead, this, &DiscoveryResponder::answerPending);
    resumeTimer.setSingleShot(true);
    connect(&resumeTimer, &QTimer::timeout, this, &DiscoveryResponder::answerPending);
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
    const qint64 now = clock->now();
    startPeriodIfDue(now);
    if (!periodSpent()) {
        QElapsedTimer spent;
        spent.start();
        const qint64 spentBefore = periodNsecs;
        // The game's state does not change while this runs.
        const ProtoBuf::DiscoveryAnswer answer = state();
        for (int read = 0; read < DatagramsPerWake && !periodSpent() && socket.hasPendingDatagrams(); ++read) {
            // Larger datagrams are read only as far as needed to see that they are.
            const QNetworkDatagram datagram = socket.receiveDatagram(MaxDiscoveryDatagram + 1);
            ++periodDatagrams;
            periodNsecs = spentBefore + spent.nsecsElapsed();
            const QHostAddress sender = datagram.senderAddress();
            if (!datagram.isValid() || datagram.senderPort() <= 0 || !budget.allows(sender, now))
                continue;
            const QByteArray reply = discoveryReply(datagram.data(), answer);
            if (reply.isEmpty())
                continue;
            budget.spend(sender);
            socket.writeDatagram(reply, sender, static_cast<quint16>(datagram.senderPort()));
        }
    }
    // Unread datagrams wake the event loop again only while a wake reads
    // something; the one that reads nothing puts the socket to sleep, so a
    // spent tick needs a timer to read on.
    if (periodSpent() && !resumeTimer.isActive())
        resumeTimer.start(static_cast<int>(qMax<qint64>(1, periodStart + PeriodMsec - now)));
}

void DiscoveryResponder::startPeriodIfDue(qint64 now)
{
    if (periodStarted && now - periodStart < PeriodMsec)
        return;
    periodStarted = true;
    periodStart = now;
    periodDatagrams = 0;
    periodNsecs = 0;
}

bool DiscoveryResponder::periodSpent() const
{
    return periodDatagrams >= DatagramsPerPeriod || periodNsecs >= ReadNsecPerPeriod;
}
