// SPDX-License-Identifier: GPL-3.0-or-later
// Hosts a game for one player with the server program beside it, prints
// the server's process id and runs until it is killed.
#include "localserver.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    GameOptions options;
    options.seats = 1;
    options.bots = 0;
    options.rounds = 0;
    LocalServer server;
    QString error;
    if (!server.start(options, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(server.processId()));
    std::fflush(stdout);
    return app.exec();
}
