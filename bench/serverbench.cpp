// SPDX-License-Identifier: GPL-3.0-or-later
#include "serverbench.h"

#include "servermode.h"

#include <enet/enet.h>

#include <fcntl.h>
#include <unistd.h>

ServerBench::ServerSettings::ServerSettings()
{
    serverMode = true;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

ServerBench::ServerBench(int &argc, char **argv)
    : application(argc, argv)
{
    enetStarted = enet_initialize() == 0;
    std::fflush(stdout);
    figures = fdopen(dup(STDOUT_FILENO), "w");
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDOUT_FILENO);
    close(nowhere);
}

ServerBench::~ServerBench()
{
    std::fclose(figures);
    if (enetStarted)
        enet_deinitialize();
}

bool ServerBench::isReady() const
{
    return enetStarted && figures;
}

FILE *ServerBench::results() const
{
    return figures;
}

long ServerBench::option(const QString &name, long fallback) const
{
    const QStringList arguments = QCoreApplication::arguments();
    const int index = arguments.indexOf(name);
    return index >= 0 && index + 1 < arguments.size() ? arguments.at(index + 1).toLong() : fallback;
}

QStringList ServerBench::operands() const
{
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QStringList plain;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i).startsWith(QLatin1String("--")))
            ++i;
        else
            plain << arguments.at(i);
    }
    return plain;
}
