#include "model/globals.h"
#include "server.h"
#include "servermode.h"
#include "terminationsignals.h"

#include <QApplication>
#include <QIcon>
#include <QTime>

#include <enet/enet.h>
#include <google/protobuf/stubs/common.h>

#include <cstdlib>

int main(int argc, char *argv[])
{
    serverMode = true;
    GOOGLE_PROTOBUF_VERIFY_VERSION;

    if (enet_initialize() != 0) {
        qCritical("An error occurred while initializing ENet");
        return 1;
    }

    // The scene needs an application object, but the server has no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication *application = new QApplication(argc, argv);
    application->setApplicationName(QStringLiteral("Chompo Server"));
    application->setWindowIcon(QIcon(QStringLiteral(":/appicon")));

    // The eating order is shuffled with the C library's generator, which
    // Qt's seed does not reach on every platform: seed both.
    const unsigned seed = static_cast<unsigned>(QTime(0, 0).secsTo(QTime::currentTime()));
    seedRandom(seed);
    std::srand(seed);

    Server *server = new Server;
    TerminationSignals *terminationSignals = new TerminationSignals(application);
    QObject::connect(terminationSignals, &TerminationSignals::received, server, &Server::shutDown);
    int status = 1;
    if (server->parseCommandline() && server->run())
        status = application->exec();

    delete server;
    enet_deinitialize();
    google::protobuf::ShutdownProtobufLibrary();
    delete application;
    return status;
}
