// SPDX-License-Identifier: GPL-3.0-or-later
#include "gameverifier.h"
#include "journalpriorities.h"
#include "server.h"
#include "servermode.h"
#include "terminationsignals.h"

#include <QApplication>

#include <enet/enet.h>
#include <google/protobuf/stubs/common.h>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    serverMode = true;
    GOOGLE_PROTOBUF_VERIFY_VERSION;

    // Answered wherever it stands, before the network and the game start.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Chompo Server %s\n", CHOMPO_VERSION);
            return 0;
        }
    }

    installJournalPriorities();
    if (enet_initialize() != 0) {
        qCritical("An error occurred while initializing ENet");
        return 1;
    }

    // The scene needs an application object, but the server has no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication *application = new QApplication(argc, argv);
    application->setApplicationName(QStringLiteral("Chompo Server"));

    Server *server = new Server;
    int status = 1;
    if (server->parseCommandline()) {
        if (!server->verifyFile().isEmpty()) {
            // A verification runs without an event loop and leaves nothing
            // to close: a signal ends it the way the signal says.
            status = GameVerifier::verify(server->verifyFile());
        } else {
            TerminationSignals *terminationSignals = new TerminationSignals(application);
            QObject::connect(terminationSignals, &TerminationSignals::received, server, &Server::shutDown);
            if (server->run())
                status = application->exec();
        }
    }

    delete server;
    enet_deinitialize();
    google::protobuf::ShutdownProtobufLibrary();
    delete application;
    return status;
}
