// SPDX-License-Identifier: GPL-3.0-or-later
#include "clock.h"
#include "gamedirectory.h"
#include "net/directory.h"
#include "terminationsignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTimer>

#include <google/protobuf/stubs/common.h>

#include <cstdio>

namespace {

// The counters go to the log this often, and once more at the end.
constexpr int CountersIntervalMsec = 60 * 60 * 1000;

void printLine(const QString &line)
{
    std::printf("[Directory] %s\n", qPrintable(line));
    std::fflush(stdout);
}

// Writes the error and the way to the help to standard error.
int refuse(const QString &message)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for the options.\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(message), qPrintable(QCoreApplication::applicationName()));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    GOOGLE_PROTOBUF_VERIFY_VERSION;
    QCoreApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("chompo-directory"));
    application.setApplicationVersion(QStringLiteral(CHOMPO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Keeps the list of running public Chompo games: game servers register with it, "
                       "players' clients ask it for the list."));
    const QCommandLineOption portOption(
        {QStringLiteral("p"), QStringLiteral("port")},
        QStringLiteral("Listen on this UDP port, 1 to 65535. Default: %1.").arg(DefaultDirectoryPort),
        QStringLiteral("port"));
    const QCommandLineOption bindOption(
        {QStringLiteral("b"), QStringLiteral("bind")},
        QStringLiteral("Listen on this IP address only. Default: 0.0.0.0, every IPv4 address of the machine."),
        QStringLiteral("address"));
    parser.addOption(portOption);
    parser.addOption(bindOption);
    // Not addHelpOption(): its --help-all would offer the toolkit's options,
    // which a console program without a display does not take.
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Print this help and exit."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Print the version and exit."));
    parser.addOption(helpOption);
    parser.addOption(versionOption);

    if (!parser.parse(application.arguments()))
        return refuse(parser.errorText());
    if (parser.isSet(helpOption)) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("Chompo Directory %s\n", CHOMPO_VERSION);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));

    quint16 port = DefaultDirectoryPort;
    if (parser.isSet(portOption)) {
        bool isNumber = false;
        const uint number = parser.value(portOption).toUInt(&isNumber);
        if (!isNumber || number < 1 || number > 65535)
            return refuse(
                QStringLiteral("invalid port '%1': a port is a number from 1 to 65535").arg(parser.value(portOption)));
        port = static_cast<quint16>(number);
    }
    QHostAddress address(QHostAddress::AnyIPv4);
    if (parser.isSet(bindOption) && !address.setAddress(parser.value(bindOption)))
        return refuse(QStringLiteral("invalid bind address '%1': an IPv4 or IPv6 address is needed")
                          .arg(parser.value(bindOption)));

    SteadyClock clock;
    GameDirectory directory(clock);
    if (!directory.open(address, port)) {
        std::fprintf(stderr, "%s: cannot listen on %s port %u: %s\n", qPrintable(application.applicationName()),
                     qPrintable(address.toString()), unsigned(port), qPrintable(directory.errorString()));
        return 1;
    }
    printLine(QStringLiteral("Listening on %1 port %2").arg(address.toString()).arg(directory.localPort()));

    QTimer countersTimer;
    QObject::connect(&countersTimer, &QTimer::timeout, [&directory] { printLine(directory.countersLine()); });
    countersTimer.start(CountersIntervalMsec);

    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &application, [&directory](int) {
        printLine(directory.countersLine());
        QCoreApplication::quit();
    });

    const int status = application.exec();
    google::protobuf::ShutdownProtobufLibrary();
    return status;
}
