// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FAULTFIGURES_H
#define FAULTFIGURES_H

#include <QObject>
#include <QString>
#include <QStringList>

// The figures a fault suite measured, printed as its last lines once every
// test function has run.
namespace FaultFigures {
void add(const QString &figure);
// Runs the suite's test object, then prints the figures.
int runSuite(QObject *suite, int argc, char *argv[]);
// The server's peak resident memory in kB, from /proc; 0 when unknown.
qint64 peakMemoryKb(qint64 processId);
} // namespace FaultFigures

// QTEST_MAIN with the figures after the suite's own closing lines.
#define FAULT_SUITE_MAIN(Suite)                                                                                        \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QApplication application(argc, argv);                                                                          \
        Suite suite;                                                                                                   \
        return FaultFigures::runSuite(&suite, argc, argv);                                                             \
    }

#endif // FAULTFIGURES_H
