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
struct FoundGame
{
    QHostAddress address;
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
// keeps what answered recently.
class DiscoveryBrowser : public QObject
{
    Q_OBJECT

public:
    using Target = QPair<QHostAddress, quint16>;

    explicit DiscoveryBrowser(const QList<Target> &probed, QObject *parent = nullptr);

    // The settings' list of addresses ("<address>" or "<address>:<port>"),
    // or the broadcast address of every local network when none is set;
    // this machine is always probed.
    static QList<Target> targetsFromSettings(const QSettings &settings);

    QList<FoundGame> games() const;

signals:
    void gamesChanged();

private:
    void probe();
    void readAnswers();

    QList<Target> targets;
    QUdpSocket socket;
    QTimer timer;
    QElapsedTimer clock;
    QList<FoundGame> found;
};

#endif // DISCOVERYBROWSER_H
