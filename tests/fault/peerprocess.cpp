// SPDX-License-Identifier: GPL-3.0-or-later
#include "peerprocess.h"

#include <QDeadlineTimer>
#include <QDir>

PeerProcess::PeerProcess(const QStringList &arguments, const QStringList &prefix)
{
    const QString program = QDir(qEnvironmentVariable("CHOMPO_BIN_DIR")).filePath(QStringLiteral("faultpeer"));
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (prefix.isEmpty())
        process.start(program, arguments);
    else
        process.start(prefix.first(), prefix.mid(1) + QStringList(program) + arguments);
    process.waitForStarted(5000);
}

PeerProcess::~PeerProcess()
{
    kill();
}

qint64 PeerProcess::processId() const
{
    return process.processId();
}

void PeerProcess::kill()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

bool PeerProcess::waitForLine(const QString &prefix, int timeout)
{
    QDeadlineTimer deadline(timeout);
    do {
        if (process.state() != QProcess::NotRunning)
            process.waitForReadyRead(int(qMin<qint64>(10, deadline.remainingTime())));
        written += process.readAll();
    } while (lineStartingWith(prefix).isNull() && !deadline.hasExpired() && process.state() != QProcess::NotRunning);
    return !lineStartingWith(prefix).isNull();
}

bool PeerProcess::waitForExit(int timeout)
{
    const bool finished = process.state() == QProcess::NotRunning || process.waitForFinished(timeout);
    written += process.readAll();
    return finished;
}

QMap<QString, QString> PeerProcess::items(const QString &prefix) const
{
    QMap<QString, QString> result;
    for (const QString &item : lineStartingWith(prefix).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int equals = item.indexOf(QLatin1Char('='));
        if (equals > 0)
            result.insert(item.left(equals), item.mid(equals + 1));
    }
    return result;
}

QString PeerProcess::output() const
{
    return QString::fromLocal8Bit(written);
}

QString PeerProcess::lineStartingWith(const QString &prefix) const
{
    for (const QString &line : QString::fromLocal8Bit(written).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line;
    }
    return QString();
}
