// SPDX-License-Identifier: GPL-3.0-or-later
#include "partnerseat.h"

#include "gamesession.h"

#include <QTimer>

namespace {
// As often as the game on screen polls its own connection.
const int PollInterval = 125;
const int ConnectPollInterval = 10;
}

PartnerSeat::PartnerSeat(const Clock &clock, const QString &name, QObject *parent)
    : QObject(parent)
    , session(new GameSession(clock, this))
    , timer(new QTimer(this))
    , playerName(name)
{
    connect(timer, &QTimer::timeout, this, [this] {
        session->service();
        follow();
    });
    connect(session, &GameSession::joined, this, [this](const ProtoBuf::Init &init) {
        // The game has no seat for it: watching, it would only see twice.
        if (init.spectator()) {
            own = Color::None;
            // Not inside the session's own service of the host.
            QTimer::singleShot(0, this, [this] { leave(); });
            return;
        }
        own = static_cast<Color>(init.color() & ColorMask);
        if (!playerName.isEmpty()) {
            ProtoBuf::ClientUpdate update;
            update.set_new_direction(0);
            update.set_name(playerName.toStdString());
            session->send(update);
        }
        emit seated(own);
    });
}

void PartnerSeat::open(const QString &srv, uint port)
{
    own = Color::None;
    session->open(srv, port);
    follow();
}

void PartnerSeat::restoreSeat(const QString &srv, uint port, const QByteArray &token)
{
    own = Color::None;
    session->leave();
    session->restoreSeat(srv, port, token);
    session->rejoin();
    follow();
}

void PartnerSeat::leave()
{
    session->leave();
    own = Color::None;
    follow();
}

Color PartnerSeat::color() const
{
    return own;
}

bool PartnerSeat::isConnected() const
{
    return session->isConnected();
}

void PartnerSeat::steer(quint32 direction)
{
    if (direction == 0 || own == Color::None)
        return;
    ProtoBuf::ClientUpdate update;
    update.set_new_direction(direction);
    session->send(update);
}

QString PartnerSeat::seatServer() const
{
    return session->seatServer();
}

uint PartnerSeat::seatPort() const
{
    return session->seatPort();
}

QByteArray PartnerSeat::seatToken() const
{
    return session->seatToken();
}

uint PartnerSeat::seatHoldSeconds() const
{
    return session->seatHoldSeconds();
}

void PartnerSeat::follow()
{
    if (!session->isActive()) {
        timer->stop();
        return;
    }
    const int interval = session->isConnecting() ? ConnectPollInterval : PollInterval;
    if (!timer->isActive() || timer->interval() != interval)
        timer->start(interval);
}
