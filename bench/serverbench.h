// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SERVERBENCH_H
#define SERVERBENCH_H

#include <QApplication>
#include <QStringList>

#include <cstdio>

// What a benchmark of the server's own code needs before it measures: the
// server's silent mode, an offscreen platform, the application and ENet.
// The server's progress lines would drown the figures, so standard output
// goes nowhere while the bench runs; the figures go to results(), which
// still reaches the terminal.
class ServerBench
{
public:
    ServerBench(int &argc, char **argv);
    ~ServerBench();

    // False when ENet could not start: the bench cannot run.
    bool isReady() const;
    FILE *results() const;
    // The number given after the option (--ticks 100), or the fallback.
    long option(const QString &name, long fallback) const;
    // The arguments that are neither an option nor an option's value.
    QStringList operands() const;

private:
    // Set before the application exists, which reads both.
    struct ServerSettings {
        ServerSettings();
    };

    ServerSettings settings;
    QApplication application;
    bool enetStarted = false;
    FILE *figures = nullptr;
};

#endif // SERVERBENCH_H
