// SPDX-License-Identifier: GPL-3.0-or-later
#include "homenetwork.h"

#include "fixtures/lossynetwork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

namespace {
const QString Miniupnpd = QStringLiteral("/usr/sbin/miniupnpd");
// Whether the process runs; one that ended but was not reaped yet does not.
bool isRunning(qint64 process)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray fields = status.readAll();
    const int nameEnd = fields.lastIndexOf(')');
    return nameEnd >= 0 && fields.mid(nameEnd + 2, 1) != "Z";
}

const QStringList Roles
    = {QStringLiteral("internet"), QStringLiteral("router"), QStringLiteral("home"), QStringLiteral("player")};
}

QString HomeNetwork::unavailableReason()
{
    const QString lossy = LossyNetwork::unavailableReason();
    if (!lossy.isEmpty())
        return lossy;
    if (!QFileInfo(Miniupnpd).isExecutable())
        return QStringLiteral("miniupnpd is not installed (install miniupnpd-nftables).");
    return QString();
}

HomeNetwork::HomeNetwork()
    : tag(QString::number(::getpid()))
    , folder(QDir::temp().filePath(QStringLiteral("chompo-home-%1").arg(::getpid())))
{
    QDir().mkpath(folder);
    built = build();
}

HomeNetwork::~HomeNetwork()
{
    if (original >= 0) {
        ::setns(original, CLONE_NEWNET);
        ::close(original);
    }
    if (routerProcess > 0)
        ::kill(static_cast<pid_t>(routerProcess), SIGTERM);
    for (int i = 0; routerProcess > 0 && i < 50 && isRunning(routerProcess); ++i)
        QThread::msleep(100);
    // The links go with their namespaces.
    for (const QString &name : qAsConst(made))
        runCommand({"ip", "netns", "del", name});
    QDir(folder).removeRecursively();
}

QString HomeNetwork::space(const QString &role) const
{
    return QStringLiteral("chompo-%1-%2").arg(role, tag);
}

bool HomeNetwork::build()
{
    for (const QString &role : Roles) {
        if (runCommand({"ip", "netns", "add", space(role)}) != 0)
            return false;
        made << space(role);
    }
    // Interface names: c<pid> and the side, within the kernel's 15 bytes.
    const QString link = QStringLiteral("c%1").arg(tag);
    const QString internet = space(QStringLiteral("internet"));
    const QString router = space(QStringLiteral("router"));
    const QString home = space(QStringLiteral("home"));
    const QString player = space(QStringLiteral("player"));
    const QList<QStringList> steps = {
        {"ip", "-n", internet, "link", "set", "lo", "up"},
        {"ip", "-n", router, "link", "set", "lo", "up"},
        {"ip", "-n", home, "link", "set", "lo", "up"},
        {"ip", "-n", player, "link", "set", "lo", "up"},
        {"ip", "link", "add", link + "h", "netns", home, "type", "veth", "peer", "name", link + "l", "netns", router},
        {"ip", "link", "add", link + "w", "netns", router, "type", "veth", "peer", "name", link + "i", "netns",
         internet},
        {"ip", "link", "add", link + "p", "netns", player, "type", "veth", "peer", "name", link + "q", "netns",
         internet},
        {"ip", "-n", home, "addr", "add", QStringLiteral("%1/24").arg(HomeAddress), "dev", link + "h"},
        {"ip", "-n", router, "addr", "add", "192.168.77.1/24", "dev", link + "l"},
        {"ip", "-n", router, "addr", "add", QStringLiteral("%1/24").arg(RouterOutside), "dev", link + "w"},
        {"ip", "-n", internet, "addr", "add", "198.20.0.1/24", "dev", link + "i"},
        {"ip", "-n", internet, "addr", "add", "198.18.1.1/24", "dev", link + "q"},
        {"ip", "-n", internet, "addr", "add", QStringLiteral("%1/32").arg(FirstDirectory), "dev", "lo"},
        {"ip", "-n", internet, "addr", "add", QStringLiteral("%1/32").arg(SecondDirectory), "dev", "lo"},
        {"ip", "-n", player, "addr", "add", QStringLiteral("%1/24").arg(PlayerAddress), "dev", link + "p"},
        {"ip", "-n", home, "link", "set", link + "h", "up"},
        {"ip", "-n", router, "link", "set", link + "l", "up"},
        {"ip", "-n", router, "link", "set", link + "w", "up"},
        {"ip", "-n", internet, "link", "set", link + "i", "up"},
        {"ip", "-n", internet, "link", "set", link + "q", "up"},
        {"ip", "-n", player, "link", "set", link + "p", "up"},
        {"ip", "-n", home, "route", "add", "default", "via", "192.168.77.1"},
        {"ip", "-n", router, "route", "add", "default", "via", "198.20.0.1"},
        {"ip", "-n", player, "route", "add", "default", "via", "198.18.1.1"},
        {"ip", "netns", "exec", router, "sysctl", "-q", "net.ipv4.ip_forward=1"},
        {"ip", "netns", "exec", internet, "sysctl", "-q", "net.ipv4.ip_forward=1"},
    };
    for (const QStringList &step : steps) {
        if (runCommand(step) != 0)
            return false;
    }
    // A home router: the home goes out under the outside address, and from
    // outside only what miniupnpd forwards comes in.
    const QByteArray rules = QStringLiteral("table inet filter {\n"
                                            "  chain forward {\n"
                                            "    type filter hook forward priority 0; policy drop;\n"
                                            "    ct state established,related accept\n"
                                            "    iifname \"%1l\" accept\n"
                                            "    jump miniupnpd\n"
                                            "  }\n"
                                            "  chain miniupnpd {\n  }\n"
                                            "  chain prerouting {\n"
                                            "    type nat hook prerouting priority -100; policy accept;\n"
                                            "    jump prerouting_miniupnpd\n"
                                            "  }\n"
                                            "  chain postrouting {\n"
                                            "    type nat hook postrouting priority 100; policy accept;\n"
                                            "    jump postrouting_miniupnpd\n"
                                            "    oifname \"%1w\" masquerade\n"
                                            "  }\n"
                                            "  chain prerouting_miniupnpd {\n  }\n"
                                            "  chain postrouting_miniupnpd {\n  }\n"
                                            "}\n")
                                 .arg(link)
                                 .toLatin1();
    return runCommand(inRouter() + QStringList{"nft", "-f", "-"}, rules) == 0;
}

QStringList HomeNetwork::inInternet() const
{
    return {"ip", "netns", "exec", space(QStringLiteral("internet"))};
}

QStringList HomeNetwork::inRouter() const
{
    return {"ip", "netns", "exec", space(QStringLiteral("router"))};
}

QStringList HomeNetwork::inHome() const
{
    return {"ip", "netns", "exec", space(QStringLiteral("home"))};
}

QStringList HomeNetwork::inPlayer() const
{
    return {"ip", "netns", "exec", space(QStringLiteral("player"))};
}

bool HomeNetwork::enterPlayer()
{
    if (!built || original >= 0)
        return false;
    original = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int own = ::open(qPrintable(QStringLiteral("/var/run/netns/%1").arg(space(QStringLiteral("player")))),
                           O_RDONLY | O_CLOEXEC);
    const bool entered = original >= 0 && own >= 0 && ::setns(own, CLONE_NEWNET) == 0;
    if (own >= 0)
        ::close(own);
    if (!entered && original >= 0) {
        ::close(original);
        original = -1;
    }
    return entered;
}

bool HomeNetwork::startRouter()
{
    const QString link = QStringLiteral("c%1").arg(tag);
    // Only the home side hears requests; only the home's own address may
    // be forwarded to, and only to unprivileged ports.
    QFile config(QDir(folder).filePath(QStringLiteral("miniupnpd.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(QStringLiteral("ext_ifname=%1w\n"
                                "listening_ip=%1l\n"
                                "http_port=0\n"
                                "enable_upnp=yes\n"
                                "enable_natpmp=no\n"
                                "ipv6_disable=yes\n"
                                "secure_mode=yes\n"
                                "system_uptime=yes\n"
                                "notify_interval=60\n"
                                "minissdpdsocket=%2/minissdpd.sock\n"
                                "lease_file=%2/leases\n"
                                "allow 1024-65535 192.168.77.0/24 1024-65535\n"
                                "deny 0-65535 0.0.0.0/0 0-65535\n")
                     .arg(link, folder)
                     .toLatin1());
    config.close();
    const QString log = QDir(folder).filePath(QStringLiteral("miniupnpd.log"));
    QByteArray pid;
    const QStringList command = inRouter()
        + QStringList{"sh", "-c",
                      QStringLiteral("%1 -d -f %2 -P %3/miniupnpd.pid >%4 2>&1 & echo $!")
                          .arg(Miniupnpd, config.fileName(), folder, log)};
    if (runCommand(command, QByteArray(), &pid) != 0)
        return false;
    routerProcess = pid.trimmed().toLongLong();
    // It listens once it has written that it does.
    for (int i = 0; i < 50; ++i) {
        if (routerLog().contains(QStringLiteral("HTTP listening on port")))
            return true;
        QThread::msleep(100);
    }
    return false;
}

QString HomeNetwork::forwardings() const
{
    QByteArray listing;
    runCommand(inRouter() + QStringList{"nft", "list", "chain", "inet", "filter", "prerouting_miniupnpd"}, QByteArray(),
               &listing);
    return QString::fromLatin1(listing);
}

QString HomeNetwork::routerLog() const
{
    QFile log(QDir(folder).filePath(QStringLiteral("miniupnpd.log")));
    return log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
}
