#include "audio/audiomanager.h"
#include "client.h"
#include "programfolder.h"
#include "servermode.h"
#include "signalquit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <enet/enet.h>
#include <google/protobuf/stubs/common.h>

int main(int argc, char *argv[])
{
    serverMode = false;
    GOOGLE_PROTOBUF_VERIFY_VERSION;

    if (enet_initialize() != 0) {
        qCritical("An error occurred while initializing ENet");
        return 1;
    }

    // Sharp on screens of more than 96 dots per inch.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QApplication::setApplicationName(QStringLiteral("Chompo Client"));
    QApplication::setApplicationVersion(QStringLiteral(CHOMPO_VERSION));
    // Lets the desktop match the window to its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("chompo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/appicon")));

    // Lets a launcher propose the server it has just started; the toolkit's
    // own options were taken out of the arguments already.
    QCommandLineParser parser;
    const QCommandLineOption serverOption(QStringLiteral("server"),
        QStringLiteral("Offer <address:port> in the connect dialog."), QStringLiteral("address:port"));
    parser.addOption(serverOption);
    const QCommandLineOption replayOption(QStringLiteral("replay"),
        QStringLiteral("Play the recorded game <file> instead of showing the connect dialog."), QStringLiteral("file"));
    parser.addOption(replayOption);
    // How a file manager opens a recording with the client.
    parser.addPositionalArgument(QStringLiteral("file"),
        QStringLiteral("A recorded game to play, as with --replay."), QStringLiteral("[file]"));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
        QStringLiteral("Displays this help."));
    parser.addOption(helpOption);
    const QCommandLineOption versionOption = parser.addVersionOption();
    if (!parser.parse(QApplication::arguments()))
        qWarning("%s", qPrintable(parser.errorText()));
    if (parser.isSet(helpOption))
        parser.showHelp();
    if (parser.isSet(versionOption))
        parser.showVersion();

    // Stopped by a signal, the client still closes like a window closed by
    // its player, even while the audio self-test runs.
    SignalQuit signalQuit;

    AudioManager::setPluginFolder(programFolder());
    AudioManager::instance();

    const QString recording = parser.isSet(replayOption) ? parser.value(replayOption)
                                                         : parser.positionalArguments().value(0);
    auto *client = new Client(parser.value(serverOption), recording);
    client->show();

    const int result = signalQuit.quitRequested() ? 0 : app.exec();
    delete client;
    enet_deinitialize();
    google::protobuf::ShutdownProtobufLibrary();
    return result;
}
