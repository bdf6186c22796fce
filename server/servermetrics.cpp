// SPDX-License-Identifier: GPL-3.0-or-later
#include "servermetrics.h"

#include <QSaveFile>
#include <QString>

#include <algorithm>

namespace {

constexpr qint64 IntervalWindow = 60 * 1000;

void addFamily(QByteArray &text, const char *name, const char *type, const char *help)
{
    text += QByteArray("# TYPE ") + name + ' ' + type + "\n# HELP " + name + ' ' + help + '\n';
}

void addGauge(QByteArray &text, const char *name, const char *help, double value)
{
    addFamily(text, name, "gauge", help);
    text += QByteArray(name) + ' ' + QByteArray::number(value) + '\n';
}

void addCounter(QByteArray &text, const char *name, const char *help, quint64 value)
{
    addFamily(text, name, "counter", help);
    text += QByteArray(name) + "_total " + QByteArray::number(value) + '\n';
}

// The value below which the given share of the sorted lengths lie, in s.
double quantile(const QVector<qint64> &sorted, double share)
{
    if (sorted.isEmpty())
        return 0;
    const int index = std::min(static_cast<int>(share * sorted.size()), sorted.size() - 1);
    return sorted[index] / 1000.0;
}

} // namespace

void ServerMetrics::tickRan(qint64 now)
{
    ++ticks;
    if (lastTick >= 0)
        intervals.append({now, now - lastTick});
    lastTick = now;
    while (!intervals.isEmpty() && intervals.first().at < now - IntervalWindow)
        intervals.removeFirst();
}

void ServerMetrics::messageDropped()
{
    ++dropped;
}

void ServerMetrics::peerCutOff()
{
    ++cutOff;
}

void ServerMetrics::handshakeTimedOut()
{
    ++handshakesTimedOut;
}

void ServerMetrics::sampleHost(ENetHost *host)
{
    bytesSent += host->totalSentData;
    host->totalSentData = 0;
    for (size_t i = 0; i < host->peerCount; ++i) {
        const ENetPeer *peer = &host->peers[i];
        const enet_uint32 seen = lostSeen.value(peer);
        // A count lower than the last one was started afresh.
        resent += peer->packetsLost >= seen ? peer->packetsLost - seen : peer->packetsLost;
        lostSeen.insert(peer, peer->packetsLost);
    }
}

QByteArray ServerMetrics::text(const Seats &seats, qint64 now) const
{
    QVector<qint64> lengths;
    for (const Interval &interval : intervals) {
        if (interval.at >= now - IntervalWindow)
            lengths << interval.length;
    }
    std::sort(lengths.begin(), lengths.end());

    QByteArray text;
    addGauge(text, "chompo_seats", "Seats of the game.", seats.seats);
    addGauge(text, "chompo_humans", "Seats that players hold.", seats.humans);
    addGauge(text, "chompo_bots", "Seats that bots play.", seats.bots);
    addGauge(text, "chompo_watchers", "Clients that watch the game.", seats.watchers);
    addGauge(text, "chompo_round", "The round being played, 0 before the first.", seats.round);
    addGauge(text, "chompo_rounds", "Rounds of the game, 0 for no end.", seats.rounds);
    addCounter(text, "chompo_ticks", "Ticks run.", ticks);
    addFamily(text, "chompo_tick_interval_seconds", "gauge", "Time between two ticks over the last minute.");
    text += "chompo_tick_interval_seconds{quantile=\"0.5\"} " + QByteArray::number(quantile(lengths, 0.5)) + '\n';
    text += "chompo_tick_interval_seconds{quantile=\"0.99\"} " + QByteArray::number(quantile(lengths, 0.99)) + '\n';
    addCounter(text, "chompo_sent_bytes", "Bytes sent to the peers.", bytesSent);
    addCounter(text, "chompo_resent_updates", "Packets sent again because no acknowledgement came.", resent);
    addCounter(text, "chompo_dropped_messages", "Messages the rate limit dropped.", dropped);
    addCounter(text, "chompo_cut_off_peers", "Peers cut off for flooding or garbage.", cutOff);
    addCounter(text, "chompo_handshake_timeouts", "Connections dropped for an unfinished handshake.",
               handshakesTimedOut);
    text += "# EOF\n";
    return text;
}

QString ServerMetrics::write(const QString &path, const QByteArray &text)
{
    // A temporary file in the same folder, renamed over the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The collector runs as a user of its own; the counts are no secret.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    file.write(text);
    return file.commit() ? QString() : file.errorString();
}
