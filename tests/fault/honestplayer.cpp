// SPDX-License-Identifier: GPL-3.0-or-later
#include "honestplayer.h"

#include "fixtures/serverprocess.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 KeyPeriod = 500;
constexpr quint32 Keys[] = {0x400, 0x1000, 0x800, 0x2000};

// One clock for every player, so that gaps across calls of play() count.
qint64 now()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
} // namespace

bool HonestPlayer::join(quint16 port)
{
    ProtoBuf::Init init;
    if (!client.connectTo(port) || !client.receiveInit(&init))
        return false;
    ownColor = init.color();
    chaser = Chaser(ownColor);
    return true;
}

void HonestPlayer::chaseHunter()
{
    chasing = true;
}

void HonestPlayer::play(int ms, ServerProcess *server)
{
    const qint64 end = now() + ms;
    qint64 nextKey = now();
    ProtoBuf::MapUpdate update;
    while (now() < end && client.isConnected()) {
        if (client.receiveUpdate(&update, 20)) {
            const qint64 arrival = now();
            if (lastArrival >= 0)
                intervals << arrival - lastArrival;
            lastArrival = arrival;
            chaser.apply(update);
            const Direction step = chasing ? chaser.nextStep() : Direction::None;
            if (step != Direction::None)
                client.sendDirection(directionToBits(step, 0));
        }
        if (!chasing && now() >= nextKey) {
            client.sendDirection(Keys[keyPresses++ % 4]);
            nextKey += KeyPeriod;
        }
        if (server)
            server->poll();
    }
}

void HonestPlayer::leave()
{
    client.disconnect();
}

bool HonestPlayer::isConnected() const
{
    return client.isConnected();
}

quint32 HonestPlayer::color() const
{
    return ownColor;
}

int HonestPlayer::updates() const
{
    return intervals.size() + (lastArrival >= 0 ? 1 : 0);
}

qint64 HonestPlayer::intervalPercentile(double percent) const
{
    if (intervals.isEmpty())
        return 0;
    QVector<qint64> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const int rank = static_cast<int>(std::ceil(percent / 100 * sorted.size()));
    return sorted.at(qBound(0, rank - 1, sorted.size() - 1));
}

qint64 HonestPlayer::peakInterval() const
{
    return intervals.isEmpty() ? 0 : *std::max_element(intervals.begin(), intervals.end());
}
