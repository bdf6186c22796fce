// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERVERADDRESS_H
#define SERVERADDRESS_H

#include <QString>
#include <QStringList>

// A server as typed in the connect dialog: "<address>:<port>", where only
// the text after the last colon is the port, so the address may hold colons.
struct ServerAddress {
    QString host;
    uint port = 0;
};

// Splits text into address and port. Returns the message to show the user
// when the text is not usable, otherwise an empty string.
QString parseServerAddress(const QString &text, ServerAddress *address);

// The address history after text was accepted: text first, no text twice,
// at most MaxServerHistory entries. When it overflows, the entry just before
// the oldest one goes, so the oldest stored server survives.
constexpr int MaxServerHistory = 20;
QStringList rememberServer(QStringList history, const QString &text);

#endif // SERVERADDRESS_H
