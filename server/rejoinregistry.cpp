// SPDX-License-Identifier: GPL-3.0-or-later
#include "rejoinregistry.h"

#include <QRandomGenerator>

void RejoinRegistry::setWindow(qint64 window)
{
    windowLength = window;
    if (!isEnabled())
        entries.clear();
}

qint64 RejoinRegistry::window() const
{
    return windowLength;
}

bool RejoinRegistry::isEnabled() const
{
    return windowLength > 0;
}

QByteArray RejoinRegistry::issue(Color color)
{
    if (!isEnabled())
        return QByteArray();
    quint32 words[TokenSize / sizeof(quint32)];
    QRandomGenerator::system()->fillRange(words);
    Entry entry;
    entry.token = QByteArray(reinterpret_cast<const char *>(words), TokenSize);
    entries.insert(color, entry);
    return entry.token;
}

bool RejoinRegistry::release(Color color, qint64 now)
{
    const auto entry = entries.find(color);
    if (entry == entries.end())
        return false;
    entry->releasedAt = now;
    return true;
}

void RejoinRegistry::revoke(Color color)
{
    entries.remove(color);
}

Color RejoinRegistry::claim(const QByteArray &token, qint64 now)
{
    Color owner = Color::None;
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        if (sameToken(entry->token, token) && !isExpired(entry.value(), now))
            owner = entry.key();
    }
    entries.remove(owner);
    return owner;
}

QList<Color> RejoinRegistry::expire(qint64 now)
{
    QList<Color> closed;
    for (auto entry = entries.begin(); entry != entries.end();) {
        if (isExpired(entry.value(), now)) {
            closed << entry.key();
            entry = entries.erase(entry);
        } else {
            ++entry;
        }
    }
    return closed;
}

bool RejoinRegistry::awaitsRejoin() const
{
    for (const Entry &entry : entries) {
        if (entry.releasedAt >= 0)
            return true;
    }
    return false;
}

bool RejoinRegistry::isExpired(const Entry &entry, qint64 now) const
{
    return entry.releasedAt >= 0 && now - entry.releasedAt >= windowLength;
}

bool RejoinRegistry::sameToken(const QByteArray &a, const QByteArray &b)
{
    // The length is no secret: every token has TokenSize bytes.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}
