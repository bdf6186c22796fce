// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PEERPROCESS_H
#define PEERPROCESS_H

#include <QMap>
#include <QProcess>
#include <QStringList>

// The faultpeer program ($CHOMPO_BIN_DIR/faultpeer), killed when this
// object goes. Its lines are collected as they come.
class PeerProcess
{
public:
    // Runs the program directly, or through the command in front (such as
    // an `ip netns exec` prefix) when one is given.
    explicit PeerProcess(const QStringList &arguments, const QStringList &prefix = QStringList());
    ~PeerProcess();

    qint64 processId() const;
    void kill();
    // Polls until a line starting with prefix has been written or timeout
    // ms have passed.
    bool waitForLine(const QString &prefix, int timeout);
    bool waitForExit(int timeout);
    // The key=value items of the first line that starts with prefix.
    QMap<QString, QString> items(const QString &prefix) const;
    QString output() const;

private:
    QString lineStartingWith(const QString &prefix) const;

    QProcess process;
    QByteArray written;
};

#endif // PEERPROCESS_H
