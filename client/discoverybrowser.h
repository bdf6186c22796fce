// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef DISCOVERYBROWSER_H
#define DISCOVERYBROWSER_H

#include "chompo.pb.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTimer>
#include <QUdpSocket>

class QSettings;

// A game a server told about in answer to a probe.
struct FoundGame {
    QHostAddress address;
    // The port the answer came from.
    quint16 discoveryPort = 0;
    ProtoBuf::DiscoveryAnswer answer;
    // When it last answered, in milliseconds of the browser's clock.
    qint64 seen = 0;

    // "<address>:<port>", as the connect dialog takes it.
    QString serverText() const;
    bool isFull() const;
    bool isRunning() const;
};

// Looks for games: every two seconds it probes the broadcast addresses of
// the local networks (or the ones the settings name) and this machine, and
// keeps what answered recently. It takes only answers to its probes: from
// the port it probed, at the address it probed or in the network of a
// broadcast address it probed, and with the nonce of a recent probe. A
// server that echoes no nonce is older; its answer counts only from the
// very address and port probed. At most MaxGames are listed, one per
// answering port, and what arrives is read in bounded portions, so that
// forged answers can neither fill the list nor keep the window busy.
class DiscoveryBrowser : public QObject
{
    Q_OBJECT

public:
    using Target = QPair<QHostAddress, quint16>;

    static constexpr int MaxGames = 64;
    static constexpr int DatagramsPerWake = 64;
    // Between two probes; the rest is left to the system, which drops it.
    static constexpr int DatagramsPerProbe = 512;

    explicit DiscoveryBrowser(const QList<Target> &probed, QObject *parent = nullptr);

    // The settings' list of addresses ("<address>" or "<address>:<port>"),
    // or the broadcast address of every local network when none is set;
    // this machine is always probed.
    static QList<Target> targetsFromSettings(const QSettings &settings);

    QList<FoundGame> games() const;

signals:
    void gamesChanged();

private:
    enum class Origin {
        Unknown,
        Probed,
        ProbedNetwork
    };
    // A local network that a probed broadcast address reaches.
    struct Network {
        QPair<QHostAddress, int> subnet;
        quint16 port;
    };

    Origin originOf(const QHostAddress &sender, quint16 port) const;
    void probe();
    void readAnswers();

    QList<Target> targets;
    QList<Network> broadcastNetworks;
    QUdpSocket socket;
    QTimer timer;
    QElapsedTimer clock;
    QList<FoundGame> found;
    // The last probe's nonce, and the one before: an answer may be late.
    quint64 nonce = 0;
    quint64 previousNonce = 0;
    int readSinceProbe = 0;
};

#endif // DISCOVERYBROWSER_H
