// SPDX-License-Identifier: GPL-3.0-or-later
#include "rejoinstore.h"

#include <QSettings>
#include <QVariantMap>

namespace {
const QString TokenKey = QStringLiteral("token");
const QString HeldUntilKey = QStringLiteral("heldUntil");

QString serverKey(const QString &server, uint port)
{
    return QStringLiteral("%1:%2").arg(server).arg(port);
}
}

RejoinStore::RejoinStore(QSettings &userSettings, const QString &key)
    : settings(userSettings)
    , seatsKey(key)
{
}

void RejoinStore::keep(const QString &server, uint port, const QByteArray &token, uint holdSeconds,
                       const QDateTime &now)
{
    QVariantMap seats = settings.value(seatsKey).toMap();
    seats.insert(serverKey(server, port),
                 QVariantMap{{TokenKey, token}, {HeldUntilKey, now.addSecs(holdSeconds).toUTC()}});
    settings.setValue(seatsKey, seats);
    // A killed window writes nothing more.
    settings.sync();
}

void RejoinStore::forget(const QString &server, uint port)
{
    QVariantMap seats = settings.value(seatsKey).toMap();
    if (seats.remove(serverKey(server, port)) == 0)
        return;
    settings.setValue(seatsKey, seats);
    settings.sync();
}

RejoinStore::Seat RejoinStore::newest(const QDateTime &now)
{
    const QVariantMap stored = settings.value(seatsKey).toMap();
    QVariantMap held;
    Seat best;
    for (auto entry = stored.constBegin(); entry != stored.constEnd(); ++entry) {
        const QVariantMap seat = entry.value().toMap();
        const QDateTime until = seat.value(HeldUntilKey).toDateTime();
        const QByteArray token = seat.value(TokenKey).toByteArray();
        const int colon = entry.key().lastIndexOf(QLatin1Char(':'));
        bool portOk = false;
        const uint port = entry.key().mid(colon + 1).toUInt(&portOk);
        if (token.isEmpty() || !until.isValid() || until <= now || colon <= 0 || !portOk)
            continue;
        held.insert(entry.key(), seat);
        if (!best.isValid() || until > best.heldUntil)
            best = Seat{entry.key().left(colon), port, token, until};
    }
    if (held.size() != stored.size()) {
        settings.setValue(seatsKey, held);
        settings.sync();
    }
    return best;
}
