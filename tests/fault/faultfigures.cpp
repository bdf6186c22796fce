// SPDX-License-Identifier: GPL-3.0-or-later
#include "faultfigures.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

namespace {
QStringList &figures()
{
    static QStringList list;
    return list;
}
} // namespace

void FaultFigures::add(const QString &figure)
{
    figures() << figure;
}

int FaultFigures::runSuite(QObject *suite, int argc, char *argv[])
{
    const int status = QTest::qExec(suite, argc, argv);
    for (const QString &figure : qAsConst(figures()))
        std::printf("FIGURE %s\n", qPrintable(figure));
    std::fflush(stdout);
    return status;
}

qint64 FaultFigures::peakMemoryKb(qint64 processId)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("VmHWM:\\s*(\\d+) kB")).match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}
