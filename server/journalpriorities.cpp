// SPDX-License-Identifier: GPL-3.0-or-later
#include "journalpriorities.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The journal's stream is named "device:inode"; a stderr redirected
// elsewhere by the service keeps the variable but not the stream.
bool stderrIsJournal()
{
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    struct stat status = {};
    if (stream.isEmpty() || fstat(fileno(stderr), &status) != 0)
        return false;
    return stream == QByteArray::number(quint64(status.st_dev)) + ':' + QByteArray::number(quint64(status.st_ino));
}

const char *priorityOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "<7>";
    case QtInfoMsg:
        return "<6>";
    case QtWarningMsg:
        return "<4>";
    case QtCriticalMsg:
        return "<3>";
    case QtFatalMsg:
        return "<2>";
    }
    return "<6>";
}

void writeWithPriority(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray prefix = priorityOf(type);
    const QList<QByteArray> lines = qFormatLogMessage(type, context, message).toLocal8Bit().split('\n');
    QByteArray text;
    for (const QByteArray &line : lines)
        text += prefix + line + '\n';
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
    if (type == QtFatalMsg)
        abort();
}

} // namespace

void installJournalPriorities()
{
    if (stderrIsJournal())
        qInstallMessageHandler(writeWithPriority);
}
