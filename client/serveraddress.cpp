// SPDX-License-Identifier: GPL-3.0-or-later
#include "serveraddress.h"

#include <QCoreApplication>

QString parseServerAddress(const QString &text, ServerAddress *address)
{
    QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    QString error;
    if (parts.size() < 2)
        error = QCoreApplication::translate("ServerAddress", "Invalid Syntax.\nUse: <address>:<port>");

    // The port is checked even after a syntax error; its message then wins.
    bool isNumber = false;
    const uint port = parts.takeLast().toUInt(&isNumber, 10);
    if (!isNumber || port == 0 || port > 65535)
        error = QCoreApplication::translate("ServerAddress", "Invalid port number. Must be between 1 and 65535");

    if (error.isEmpty()) {
        address->host = parts.join(QLatin1Char(':'));
        address->port = port;
    }
    return error;
}

QStringList rememberServer(QStringList history, const QString &text)
{
    history.prepend(text);
    history.removeDuplicates();
    while (history.size() > MaxServerHistory)
        history.removeAt(MaxServerHistory - 1);
    return history;
}
