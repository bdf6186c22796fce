// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "client.h"
#include "programfolder.h"
#include "servermode.h"
#include "signalquit.h"
#include "translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLocale>

#include <enet/enet.h>
#include <google/protobuf/stubs/common.h>

namespace {

// The options of the command line, declared the same way for each parse.
class CommandLine
{
public:
    CommandLine()
        : serverOption(QStringLiteral("server"),
                       QCoreApplication::translate("CommandLine", "Open the connect dialog, offering <address:port>."),
                       QCoreApplication::translate("CommandLine", "address:port"))
        , replayOption(QStringLiteral("replay"),
                       QCoreApplication::translate("CommandLine", "Play the recorded game <file>."),
                       QCoreApplication::translate("CommandLine", "file"))
        , languageOption(
              QStringLiteral("language"),
              QCoreApplication::translate(
                  "CommandLine", "Show the game in the language <code> (de, en, es, fr) instead of the system's."),
              QCoreApplication::translate("CommandLine", "code"))
        , helpOption({QStringLiteral("h"), QStringLiteral("help")},
                     QCoreApplication::translate("CommandLine", "Displays this help."))
        , versionOption(declare())
    {
    }

    QCommandLineParser parser;
    const QCommandLineOption serverOption;
    const QCommandLineOption replayOption;
    const QCommandLineOption languageOption;
    const QCommandLineOption helpOption;
    const QCommandLineOption versionOption;

private:
    // Every option in the order the help lists them; the version comes last.
    QCommandLineOption declare()
    {
        parser.addOption(serverOption);
        parser.addOption(replayOption);
        parser.addOption(languageOption);
        // How a file manager opens a recording with the client.
        parser.addPositionalArgument(
            QCoreApplication::translate("CommandLine", "file"),
            QCoreApplication::translate("CommandLine", "A recorded game to play, as with --replay."),
            QCoreApplication::translate("CommandLine", "[file]"));
        parser.addOption(helpOption);
        return parser.addVersionOption();
    }
};

void setApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setApplicationName(QStringLiteral("Chompo Client"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CHOMPO_VERSION));
}

// Prints the help or the version and ends the program when the arguments ask
// for one, before the window system is opened: neither needs a display. The
// toolkit's own options (-platformtheme, -stylesheet) are still in argv here,
// so single-dash words are taken whole and none of them reads as -h.
void answerConsoleRequests(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine commandLine;
    commandLine.parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    commandLine.parser.parse(arguments);
    const bool help = commandLine.parser.isSet(commandLine.helpOption);
    if (!help && !commandLine.parser.isSet(commandLine.versionOption))
        return;
    QCoreApplication console(argc, argv);
    setApplicationNames();
    if (!help)
        commandLine.parser.showVersion();
    // The help in the player's language, from options declared anew once
    // the translation is in.
    installTranslations(commandLine.parser.value(commandLine.languageOption));
    CommandLine translated;
    translated.parser.showHelp();
}

} // namespace

int main(int argc, char *argv[])
{
    serverMode = false;
    GOOGLE_PROTOBUF_VERIFY_VERSION;
    answerConsoleRequests(argc, argv);

    if (enet_initialize() != 0) {
        qCritical("An error occurred while initializing ENet");
        return 1;
    }

    // Sharp on screens of more than 96 dots per inch.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    setApplicationNames();
    // Lets the desktop match the window to its menu entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("chompo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/appicon")));

    // Lets a launcher propose the server it has just started; the toolkit's
    // own options were taken out of the arguments already.
    CommandLine commandLine;
    QCommandLineParser &parser = commandLine.parser;
    if (!parser.parse(QApplication::arguments()))
        qWarning("%s", qPrintable(parser.errorText()));
    const QString language = parser.value(commandLine.languageOption);
    if (!installTranslations(language) && !language.isEmpty() && QLocale(language).language() != QLocale::English)
        qWarning("There is no translation of Chompo for the language %s", qPrintable(language));
    if (parser.isSet(commandLine.helpOption))
        parser.showHelp();
    if (parser.isSet(commandLine.versionOption))
        parser.showVersion();

    // Stopped by a signal, the client still closes like a window closed by
    // its player, even while the audio self-test runs.
    SignalQuit signalQuit;

    AudioManager::setPluginFolder(programFolder());
    AudioManager::instance();

    const QString recording = parser.isSet(commandLine.replayOption) ? parser.value(commandLine.replayOption)
                                                                     : parser.positionalArguments().value(0);
    auto *client = new Client(parser.value(commandLine.serverOption), recording);
    client->show();

    const int result = signalQuit.quitRequested() ? 0 : app.exec();
    delete client;
    enet_deinitialize();
    google::protobuf::ShutdownProtobufLibrary();
    return result;
}
