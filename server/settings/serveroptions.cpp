// SPDX-License-Identifier: GPL-3.0-or-later
#include "serveroptions.h"

#include "net/directory.h"
#include "optionparser.h"

#include <QFileInfo>
#include <QHostInfo>
#include <QVector>

#include <algorithm>
#include <limits>

namespace {

// The critical messages keep the debug stream's spacing: every item is
// followed by one space, a line break by none.
void reportInvalidOption(const QString &message)
{
    qCritical("%s", qPrintable(message));
}

struct ServerOption;

// Takes an option's value into the settings; false, with the complaint
// written out, when the option does not take that value.
using ValueReader
    = bool (*)(const ServerOption &option, const QByteArray &value, ServerSettings *settings, QString *complaint);

// One option of the program: how it is written, what the help says about
// it and how its value is read and refused.
struct ServerOption {
    const char *name = nullptr;
    char shortName = '\0';
    // The value as the help shows it; null for a flag, and for a number
    // whose bounds the help shows.
    const char *valueName = nullptr;
    const char *description = nullptr;
    // The default as the help shows it, when it is no number field.
    QString (*shownDefault)(const ServerSettings &defaults) = nullptr;
    // What a given flag changes.
    void (*setFlag)(ServerSettings *settings) = nullptr;
    ValueReader read = nullptr;
    // A whole number's field and bounds; without a highest number the
    // option takes any.
    unsigned ServerSettings::*number = nullptr;
    unsigned low = 0;
    unsigned (*high)(const ServerSettings &settings) = nullptr;
    // %1 is the value given and, for a bounded number, %2 the highest
    // number allowed.
    const char *complaint = nullptr;
    // The values are checked from the lowest rank up.
    int checkRank = 0;
    // Given more than once, every value is read, in order; otherwise the last.
    bool repeatable = false;

    bool isFlag() const { return read == nullptr; }
};

bool readUnsigned(const QByteArray &text, unsigned *result)
{
    bool ok = false;
    const unsigned value = text.toUInt(&ok, 10);
    if (ok)
        *result = value;
    return ok;
}

bool readNumber(const ServerOption &option, const QByteArray &value, ServerSettings *settings, QString *complaint)
{
    const QString given = QString::fromLocal8Bit(value);
    unsigned number = 0;
    if (!option.high) {
        if (!readUnsigned(value, &number)) {
            *complaint = QString::fromLatin1(option.complaint).arg(given);
            return false;
        }
    } else {
        const unsigned highest = option.high(*settings);
        if (!readUnsigned(value, &number) || number < option.low || number > highest) {
            *complaint = QString::fromLatin1(option.complaint).arg(given, QString::number(highest));
            return false;
        }
    }
    settings->*option.number = number;
    return true;
}

bool readMaxPlayers(const ServerOption &option, const QByteArray &value, ServerSettings *settings, QString *complaint)
{
    if (!readNumber(option, value, settings, complaint))
        return false;
    if (settings->maxPlayers == 2) {
        *complaint = QStringLiteral("2 player game is not supported (who wins if a player gets eaten?) ");
        return false;
    }
    return true;
}

bool readBindAddress(const ServerOption &option, const QByteArray &value, ServerSettings *settings, QString *complaint)
{
    QHostAddress address;
    if (!address.setAddress(QString::fromLocal8Bit(value))) {
        *complaint = QString::fromLatin1(option.complaint).arg(QString::fromLocal8Bit(value));
        return false;
    }
    settings->bindAddress = address;
    return true;
}

bool readBotLevel(const ServerOption &option, const QByteArray &value, ServerSettings *settings, QString *complaint)
{
    if (!botLevelFromName(QString::fromLocal8Bit(value), &settings->botLevel)) {
        *complaint = QString::fromLatin1(option.complaint).arg(QString::fromLocal8Bit(value));
        return false;
    }
    return true;
}

bool readSeed(const ServerOption &option, const QByteArray &value, ServerSettings *settings, QString *complaint)
{
    bool ok = false;
    const quint64 number = value.toULongLong(&ok, 10);
    if (!ok) {
        *complaint = QString::fromLatin1(option.complaint)
                         .arg(QString::fromLocal8Bit(value))
                         .arg(std::numeric_limits<quint64>::max());
        return false;
    }
    settings->seed = number;
    return true;
}

bool readRecordDirectory(const ServerOption &option, const QByteArray &value, ServerSettings *settings,
                         QString *complaint)
{
    const QString directory = QString::fromLocal8Bit(value);
    const QFileInfo info(directory);
    if (!info.isDir() || !info.isWritable()) {
        *complaint = QString::fromLatin1(option.complaint).arg(directory);
        return false;
    }
    settings->recordDirectory = directory;
    return true;
}

bool readMetricsFile(const ServerOption &option, const QByteArray &value, ServerSettings *settings, QString *complaint)
{
    const QString file = QString::fromLocal8Bit(value);
    const QFileInfo folder(QFileInfo(file).absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        *complaint = QString::fromLatin1(option.complaint).arg(file);
        return false;
    }
    settings->metricsFile = file;
    return true;
}

bool readVerifyFile(const ServerOption &, const QByteArray &value, ServerSettings *settings, QString *)
{
    settings->verifyFile = QString::fromLocal8Bit(value);
    return true;
}

bool readDirectory(const ServerOption &option, const QByteArray &value, ServerSettings *settings, QString *complaint)
{
    const QString text = QString::fromLocal8Bit(value);
    QString host;
    quint16 port = 0;
    if (!parseDirectoryAddress(text, &host, &port)) {
        *complaint = QString::fromLatin1(option.complaint).arg(text);
        return false;
    }
    settings->directories << text.trimmed();
    return true;
}

bool readGameName(const ServerOption &option, const QByteArray &value, ServerSettings *settings, QString *complaint)
{
    const QString name = QString::fromLocal8Bit(value).trimmed();
    if (name.isEmpty() || name.toUtf8().size() > MaxDirectoryNameBytes) {
        *complaint
            = QString::fromLatin1(option.complaint).arg(QString::fromLocal8Bit(value)).arg(MaxDirectoryNameBytes);
        return false;
    }
    settings->gameName = name;
    return true;
}

unsigned highestPort(const ServerSettings &)
{
    return 65535;
}

ServerOption flag(const char *name, char shortName, const char *description, void (*setFlag)(ServerSettings *))
{
    ServerOption option;
    option.name = name;
    option.shortName = shortName;
    option.description = description;
    option.setFlag = setFlag;
    return option;
}

ServerOption value(const char *name, char shortName, const char *valueName, const char *description,
                   QString (*shownDefault)(const ServerSettings &), ValueReader read, const char *complaint,
                   int checkRank)
{
    ServerOption option;
    option.name = name;
    option.shortName = shortName;
    option.valueName = valueName;
    option.description = description;
    option.shownDefault = shownDefault;
    option.read = read;
    option.complaint = complaint;
    option.checkRank = checkRank;
    return option;
}

ServerOption number(const char *name, char shortName, const char *valueName, const char *description,
                    unsigned ServerSettings::*field, unsigned low, unsigned (*high)(const ServerSettings &),
                    const char *complaint, int checkRank, ValueReader read = readNumber)
{
    ServerOption option = value(name, shortName, valueName, description, nullptr, read, complaint, checkRank);
    option.number = field;
    option.low = low;
    option.high = high;
    return option;
}

ServerOption repeatable(ServerOption option)
{
    option.repeatable = true;
    return option;
}

// In the order of the help. The values are checked in the order of their
// ranks, the bots after the seats they are bounded by.
const QVector<ServerOption> &serverOptions()
{
    static const QVector<ServerOption> options = {
        value(
            "bind", 'b', "<bind_address>", "Specifies the ip address on which the server listens for connections",
            [](const ServerSettings &defaults) { return defaults.bindAddress.toString(); }, readBindAddress,
            "Invalid bind-option: %1 \nBind address must be an ip address ", 2),
        number("port", 'p', "<port>", "Specifies the port on which the server listens for connections",
               &ServerSettings::port, 1, highestPort, "Invalid port-option: %1 \nPort must be between 1 and %2 ", 1),
        number(
            "maxplayers", 'm', nullptr, "Specifies the maximum number of players/chompos", &ServerSettings::maxPlayers,
            1, [](const ServerSettings &) { return static_cast<unsigned>(playerColorCount()); },
            "Invalid maxplayers-option: %1 \nMaxplayers must be between 1 and %2 ", 3, readMaxPlayers),
        number(
            "bots", '\0', "[0..maxplayers-1]", "Specifies the number of AI chompos/bots", &ServerSettings::bots, 0,
            [](const ServerSettings &settings) { return settings.maxPlayers - 1; },
            "Invalid numbots-options: %1 \nAI chompos/bots must be between 0 and %2 ", 4),
        value(
            "bot-level", '\0', "easy|normal|hard", "Specifies how well the bots play",
            [](const ServerSettings &defaults) { return botLevelName(defaults.botLevel); }, readBotLevel,
            "Invalid bot-level-option: %1 \nBot level must be easy, normal or hard ", 5),
        flag("nocolorblocks", '\0', "Disable random colorized blocks",
             [](ServerSettings *settings) { settings->coloredBlocks = false; }),
        flag("block-warnings", '\0', "Announces every colorized block 6 ticks before it takes its color",
             [](ServerSettings *settings) { settings->blockWarningTicks = BlockWarningTicks; }),
        number("rounds", 'r', "[0 | 1..n]", "Number of rounds to play", &ServerSettings::rounds, 0, nullptr,
               "Invalid number of rounds:  %1 \n", 6),
        flag("help", 'h', "Prints this help message", nullptr),
        number("discovery-port", '\0', "<port>",
               "Specifies the port on which the server answers players looking for games",
               &ServerSettings::discoveryPort, 1, highestPort,
               "Invalid discovery-port-option: %1 \nPort must be between 1 and %2 ", 9),
        flag("no-discovery", '\0', "Do not answer players looking for games",
             [](ServerSettings *settings) { settings->discoveryEnabled = false; }),
        number(
            "rejoin-seconds", '\0', nullptr,
            "Seconds a dropped player may take to rejoin its seat, 0 turns rejoining off",
            &ServerSettings::rejoinSeconds, 0, [](const ServerSettings &) { return MaxRejoinSeconds; },
            "Invalid rejoin-seconds-option: %1 \nRejoin seconds must be between 0 and %2 ", 7),
        number(
            "spectators", '\0', nullptr, "Specifies the number of clients that may watch the game",
            &ServerSettings::maxSpectators, 0, [](const ServerSettings &) { return MaxSpectators; },
            "Invalid spectators-option: %1 \nSpectators must be between 0 and %2 ", 8),
        value(
            "seed", '\0', "<number>",
            "Seeds the game's random choices: the same seed and the same moves play the same game",
            [](const ServerSettings &) { return QStringLiteral("a new random seed for every game"); }, readSeed,
            "Invalid seed-option: %1 \nSeed must be a number between 0 and %2 ", 10),
        value("record", '\0', "<directory>", "Records the game as it is played to a new file in the directory", nullptr,
              readRecordDirectory, "Invalid record-option: %1 \nRecord needs a directory the server may write to ", 11),
        value("metrics-file", '\0', "<file>",
              "Writes the server's counts as OpenMetrics text to the file every 10 seconds", nullptr, readMetricsFile,
              "Invalid metrics-file-option: %1 \nMetrics file needs a folder the server may write to ", 12),
        value("verify", '\0', "<file>", "Plays a recorded game again, checks every update and prints the final scores",
              nullptr, readVerifyFile, nullptr, 13),
        repeatable(value("announce", '\0', "<host[:port]>",
                         "Lists the game with the game directory at host, UDP port 7323 unless given; "
                         "give it once for each directory",
                         nullptr, readDirectory,
                         "Invalid announce-option: %1 \nA directory is a host name or IPv4 address, "
                         "with or without :port (1 to 65535) ",
                         14)),
        value(
            "name", '\0', "<text>", "The game's name in the lists of the game directories",
            [](const ServerSettings &) { return defaultGameName(); }, readGameName,
            "Invalid name-option: %1 \nThe name takes 1 to %2 bytes ", 15),
        flag("upnp", '\0',
             "Asks the home router through UPnP IGD to forward the game port, so that players on the internet "
             "can join",
             [](ServerSettings *settings) { settings->upnp = true; }),
        flag("starter-secret-stdin", '\0',
             "Reads a secret from standard input: the client that shows it may start the game early",
             [](ServerSettings *settings) { settings->starterSecretOnStdin = true; }),
    };
    return options;
}

QString optionHeading(const ServerOption &option, const ServerSettings &defaults)
{
    QString heading = QStringLiteral("  ");
    if (option.shortName)
        heading += QStringLiteral("-%1, ").arg(QLatin1Char(option.shortName));
    heading += QStringLiteral("--%1").arg(QLatin1String(option.name));
    if (option.valueName)
        heading += QStringLiteral(" %1").arg(QLatin1String(option.valueName));
    else if (option.high)
        heading += QStringLiteral(" [%1..%2]").arg(option.low).arg(option.high(defaults));
    return heading;
}

QString usageText(const QString &program, const ServerSettings &defaults)
{
    QStringList help;
    help << QStringLiteral("Usage: %1 [OPTION]").arg(program) << QStringLiteral("Usage: %1 -h").arg(program);
    for (const ServerOption &option : serverOptions()) {
        help << QString() << optionHeading(option, defaults)
             << QStringLiteral("  %1").arg(QString::fromLatin1(option.description));
        if (option.number)
            help << QStringLiteral("  Default: %1").arg(defaults.*option.number);
        else if (option.shownDefault)
            help << QStringLiteral("  Default: %1").arg(option.shownDefault(defaults));
    }
    return help.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void declare(OptionParser *parser, const ServerOption &option)
{
    if (option.isFlag() && option.shortName)
        parser->addFlag(option.name, option.shortName);
    else if (option.isFlag())
        parser->addFlag(option.name);
    else if (option.shortName)
        parser->addValue(option.name, option.shortName);
    else
        parser->addValue(option.name);
}

} // namespace

QString defaultGameName()
{
    return cutToUtf8Bytes(QStringLiteral("%1's game").arg(QHostInfo::localHostName()), MaxDirectoryNameBytes);
}

OptionsOutcome readServerOptions(const QString &program, const QStringList &arguments, ServerSettings *settings)
{
    OptionParser parser;
    parser.enableVerbose();
    for (const ServerOption &option : serverOptions())
        declare(&parser, option);

    // The parser keeps pointers to its usage text and arguments, so both live
    // as long as it does.
    const QByteArray usage = usageText(program, *settings).toLocal8Bit();
    parser.addUsageLine(usage.constData());

    QList<QByteArray> words;
    for (const QString &argument : arguments)
        words << argument.toLocal8Bit();
    QVector<const char *> argv;
    for (const QByteArray &word : qAsConst(words))
        argv << word.constData();
    argv << nullptr;
    parser.parseArguments(words.size(), argv.constData());

    if (parser.isSet("help") || parser.isSet('h')) {
        parser.showUsage();
        return OptionsOutcome::HelpShown;
    }
    // An empty or absent value would silently keep the default: --verify
    // without a file would start a live game on every address.
    const QByteArray missing = parser.missingValue();
    if (!missing.isEmpty()) {
        reportInvalidOption(
            QStringLiteral("Invalid option: %1 \nThe option needs a value ").arg(QString::fromLocal8Bit(missing)));
        return OptionsOutcome::Invalid;
    }

    QVector<const ServerOption *> checked;
    for (const ServerOption &option : serverOptions())
        checked << &option;
    std::stable_sort(checked.begin(), checked.end(),
                     [](const ServerOption *a, const ServerOption *b) { return a->checkRank < b->checkRank; });
    for (const ServerOption *option : qAsConst(checked)) {
        if (option->isFlag()) {
            if (option->setFlag && parser.isSet(option->name))
                option->setFlag(settings);
            continue;
        }
        const char *last = parser.value(option->name);
        if (!last)
            continue;
        const QList<QByteArray> given = option->repeatable ? parser.allValues(option->name) : QList<QByteArray>{last};
        for (const QByteArray &text : given) {
            QString complaint;
            if (!option->read(*option, text, settings, &complaint)) {
                reportInvalidOption(complaint);
                return OptionsOutcome::Invalid;
            }
        }
    }
    return OptionsOutcome::Run;
}
