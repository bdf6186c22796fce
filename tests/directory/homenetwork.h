// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef HOMENETWORK_H
#define HOMENETWORK_H

#include <QString>
#include <QStringList>

// Four network namespaces of the test's own, removed when the object goes:
// an "internet" that routes between a home router's outside and a player's
// machine, the router, which masquerades the home behind its one outside
// address and runs miniupnpd, and the home. No namespace is linked to the
// machine's own network and the internet has no default route, so nothing
// sent in them can leave: packets to any other address are dropped there.
class HomeNetwork
{
public:
    // The router's outside address. miniupnpd forwards nothing for an
    // outside address in a private or reserved range, so this one is
    // public in form, but it exists only on the test's own links.
    static constexpr char RouterOutside[] = "198.20.0.2";
    static constexpr char HomeAddress[] = "192.168.77.2";
    static constexpr char PlayerAddress[] = "198.18.1.2";
    // Where the two directories listen in the internet namespace.
    static constexpr char FirstDirectory[] = "198.18.0.1";
    static constexpr char SecondDirectory[] = "198.18.0.2";

    // Why this machine cannot make one (root, `ip netns`, `nft`, miniupnpd),
    // or an empty text when it can.
    static QString unavailableReason();

    HomeNetwork();
    ~HomeNetwork();
    HomeNetwork(const HomeNetwork &) = delete;
    HomeNetwork &operator=(const HomeNetwork &) = delete;

    // Whether every namespace, link, route and rule is in place.
    bool isBuilt() const { return built; }
    // The commands that run a program in each namespace.
    QStringList inInternet() const;
    QStringList inRouter() const;
    QStringList inHome() const;
    QStringList inPlayer() const;
    // The player's namespace for the calling thread's new sockets.
    bool enterPlayer();

    // Starts miniupnpd on the router, listening on the home side only.
    bool startRouter();
    // The router's forwarding rules as nft lists them.
    QString forwardings() const;
    // What miniupnpd wrote so far.
    QString routerLog() const;

private:
    bool build();
    QString space(const QString &role) const;

    const QString tag;
    const QString folder;
    QStringList made;
    bool built = false;
    qint64 routerProcess = 0;
    int original = -1;
};

#endif // HOMENETWORK_H
