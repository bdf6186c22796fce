// SPDX-License-Identifier: GPL-3.0-or-later
#include "homehosting.h"

#include "console.h"
#include "directoryannouncer.h"

namespace {

// The outcome lines; the client that started the server reads them.
const QString Reachable = QStringLiteral("[Internet] Reachable from the internet at %1");
const QString NoRouter = QStringLiteral("[Internet] Not reachable from the internet: no router answered");
const QString Refused = QStringLiteral("[Internet] Not reachable from the internet: the router refused (%1)");
const QString Unreached
    = QStringLiteral("[Internet] Not reachable from the internet: the directory could not reach the game");

} // namespace

HomeHosting::HomeHosting(quint16 port, DirectoryAnnouncer *announcer, QObject *parent)
    : QObject(parent)
    , mapper(port)
    , directories(announcer)
{
    connect(&mapper, &PortMapper::mapped, this, &HomeHosting::forwarded);
    connect(&mapper, &PortMapper::failed, this, &HomeHosting::notForwarded);
    reachWait.setSingleShot(true);
    reachWait.setInterval(DirectoryReachMsec);
    connect(&reachWait, &QTimer::timeout, this, &HomeHosting::judgeReach);
    if (directories) {
        connect(directories, &DirectoryAnnouncer::challengeAnswered, this, [this] {
            reachedByDirectory = true;
            if (reachWait.isActive())
                judgeReach();
        });
    }
}

void HomeHosting::start()
{
    printLine(QStringLiteral("[Internet] Asking the home router to forward the game port"));
    mapper.start();
}

void HomeHosting::stop()
{
    stopped = true;
    reachWait.stop();
    mapper.stop();
    if (!reachableAt.isEmpty())
        printLine(QStringLiteral("[Internet] The router forwards the game port no longer"));
}

void HomeHosting::forwarded(const QString &external, quint16 port)
{
    // A forwarding found after the end is already removed again.
    if (stopped)
        return;
    reachableAt = QStringLiteral("%1:%2").arg(external).arg(port);
    printLine(QStringLiteral("[Internet] The router forwards %1 to the game").arg(reachableAt));
    if (!directories || reachedByDirectory) {
        judgeReach();
        return;
    }
    // The directories check the game again from outside, through the router.
    directories->renew();
    reachWait.start();
}

void HomeHosting::notForwarded(PortMapper::Failure failure, const QString &detail)
{
    if (stopped)
        return;
    judged = true;
    printLine(failure == PortMapper::Failure::NoRouter ? NoRouter : Refused.arg(detail));
}

void HomeHosting::judgeReach()
{
    reachWait.stop();
    if (judged)
        return;
    judged = true;
    printLine(!directories || reachedByDirectory ? Reachable.arg(reachableAt) : Unreached);
}
