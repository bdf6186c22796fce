// SPDX-License-Identifier: GPL-3.0-or-later
#include "internetoutcome.h"

#include <QCoreApplication>

namespace {
const QByteArray ReachableLine = QByteArrayLiteral("[Internet] Reachable from the internet at ");
const QByteArray NotReachableLine = QByteArrayLiteral("[Internet] Not reachable from the internet: ");
const QByteArray NoRouter = QByteArrayLiteral("no router answered");
const QByteArray Refused = QByteArrayLiteral("the router refused (");
const QByteArray Unreached = QByteArrayLiteral("the directory could not reach the game");
}

QString internetOutcomeText(const QByteArray &line)
{
    const QByteArray text = line.trimmed();
    if (text.startsWith(ReachableLine))
        return QCoreApplication::translate("InternetOutcome", "Reachable from the internet at %1")
            .arg(QString::fromLatin1(text.mid(ReachableLine.size())));
    if (!text.startsWith(NotReachableLine))
        return QString();
    const QByteArray reason = text.mid(NotReachableLine.size());
    if (reason == NoRouter)
        return QCoreApplication::translate("InternetOutcome",
                                           "Not reachable from the internet: no router answered. "
                                           "Is UPnP turned on in the router?");
    if (reason.startsWith(Refused) && reason.endsWith(')'))
        return QCoreApplication::translate("InternetOutcome",
                                           "Not reachable from the internet: the router refused to forward "
                                           "the game's port (%1).")
            .arg(QString::fromUtf8(reason.mid(Refused.size(), reason.size() - Refused.size() - 1)));
    if (reason == Unreached)
        return QCoreApplication::translate("InternetOutcome",
                                           "Not reachable from the internet: the directory could not reach the "
                                           "game through the router.");
    return QString();
}
