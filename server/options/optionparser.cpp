// SPDX-License-Identifier: GPL-3.0-or-later
#include "optionparser.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int DefaultCapacity = 10;
constexpr int UsageCapacity = 3;
constexpr int NoSlot = -1;

constexpr char EqualsChar = '=';
constexpr char CommentChar = '#';
constexpr char DelimiterChar = ':';
constexpr char LineEndChar = '\n';
constexpr char BlankChar = ' ';

const char FlagSetText[] = "true";

void print(const char *text)
{
    std::fputs(text, stdout);
}

// Every line is flushed so that the reports interleave correctly with the
// program's other output and survive an exit.
void endLine()
{
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printQuoted(const char *lead, const char *text)
{
    print(lead);
    print("\"");
    print(text);
    print("\"");
}

[[noreturn]] void exitAfterConstructionFailure()
{
    endLine();
    print("OPTIONS ERROR : Failed allocating memory");
    endLine();
    print("Exiting.");
    endLine();
    std::exit(EXIT_FAILURE);
}

[[noreturn]] void exitAfterGrowthFailure(const char *lead, const char *text)
{
    endLine();
    print("OPTIONS ERROR : Failed allocating extra memory ");
    endLine();
    printQuoted(lead, text);
    endLine();
    print("Exiting.");
    endLine();
    endLine();
    std::exit(EXIT_FAILURE);
}

bool takesValue(OptionKind kind)
{
    return kind == OptionKind::Value || kind == OptionKind::CommandValue || kind == OptionKind::FileValue;
}

bool acceptedOnCommandLine(OptionKind kind)
{
    return kind == OptionKind::Value || kind == OptionKind::CommandValue || kind == OptionKind::Flag
        || kind == OptionKind::CommandFlag;
}

bool anyKind(OptionKind)
{
    return true;
}

bool fileValue(OptionKind kind)
{
    return kind == OptionKind::Value || kind == OptionKind::FileValue;
}

bool fileFlag(OptionKind kind)
{
    return kind == OptionKind::Flag || kind == OptionKind::FileFlag;
}

QByteArray trimmedBlanks(const QByteArray &text)
{
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin) == BlankChar)
        ++begin;
    while (end > begin && text.at(end - 1) == BlankChar)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

OptionParser::OptionParser()
    : OptionParser(DefaultCapacity, DefaultCapacity)
{
}

OptionParser::OptionParser(int maxOptions)
    : OptionParser(maxOptions, maxOptions)
{
}

OptionParser::OptionParser(int maxOptions, int maxCharOptions)
    : longOptions({nullptr, OptionKind(), NoSlot})
    , shortOptions({'0', OptionKind(), NoSlot})
    , usageLines(nullptr)
{
    if (!longOptions.allocate(maxOptions) || !shortOptions.allocate(maxCharOptions)
        || !usageLines.allocate(UsageCapacity))
        exitAfterConstructionFailure();
}

void OptionParser::addValue(const char *name)
{
    declare(OptionKind::Value, name);
}
void OptionParser::addValue(char c)
{
    declare(OptionKind::Value, c);
}
void OptionParser::addValue(const char *name, char c)
{
    declare(OptionKind::Value, name, c);
}
void OptionParser::addCommandValue(const char *name)
{
    declare(OptionKind::CommandValue, name);
}
void OptionParser::addCommandValue(char c)
{
    declare(OptionKind::CommandValue, c);
}
void OptionParser::addCommandValue(const char *name, char c)
{
    declare(OptionKind::CommandValue, name, c);
}
void OptionParser::addFileValue(const char *name)
{
    declare(OptionKind::FileValue, name);
}
void OptionParser::addFileValue(char c)
{
    declare(OptionKind::FileValue, c);
}
void OptionParser::addFileValue(const char *name, char c)
{
    declare(OptionKind::FileValue, name, c);
}
void OptionParser::addFlag(const char *name)
{
    declare(OptionKind::Flag, name);
}
void OptionParser::addFlag(char c)
{
    declare(OptionKind::Flag, c);
}
void OptionParser::addFlag(const char *name, char c)
{
    declare(OptionKind::Flag, name, c);
}
void OptionParser::addCommandFlag(const char *name)
{
    declare(OptionKind::CommandFlag, name);
}
void OptionParser::addCommandFlag(char c)
{
    declare(OptionKind::CommandFlag, c);
}
void OptionParser::addCommandFlag(const char *name, char c)
{
    declare(OptionKind::CommandFlag, name, c);
}
void OptionParser::addFileFlag(const char *name)
{
    declare(OptionKind::FileFlag, name);
}
void OptionParser::addFileFlag(char c)
{
    declare(OptionKind::FileFlag, c);
}
void OptionParser::addFileFlag(const char *name, char c)
{
    declare(OptionKind::FileFlag, name, c);
}

void OptionParser::declare(OptionKind kind, const char *name)
{
    registerLong(name, kind);
    ++slotCount;
}

void OptionParser::declare(OptionKind kind, char c)
{
    registerShort(c, kind);
    ++slotCount;
}

void OptionParser::declare(OptionKind kind, const char *name, char c)
{
    registerLong(name, kind);
    registerShort(c, kind);
    ++slotCount;
}

void OptionParser::registerLong(const char *name, OptionKind kind)
{
    if (!longOptions.append({name, kind, slotCount}))
        exitAfterGrowthFailure("While adding the option : ", name);
}

void OptionParser::registerShort(char c, OptionKind kind)
{
    const char text[] = {c, '\0'};
    if (!posixGrouping) {
        if (verbose) {
            printQuoted("Ignoring the option character ", text);
            print(" ( POSIX options are turned off )");
            endLine();
        }
        return;
    }
    if (!shortOptions.append({c, kind, slotCount}))
        exitAfterGrowthFailure("While adding the option: ", text);
}

void OptionParser::enableVerbose()
{
    verbose = true;
}
void OptionParser::disablePosixGroups()
{
    posixGrouping = false;
}
bool OptionParser::posixGroups() const
{
    return posixGrouping;
}
void OptionParser::setUsageOnError(bool enabled)
{
    usageOnError = enabled;
}
void OptionParser::setShortPrefix(char prefix)
{
    shortPrefix = prefix;
}

void OptionParser::setLongPrefix(const char *prefix)
{
    longPrefix = QByteArray(prefix).left(2);
}

void OptionParser::setArguments(int argc, const char *const *argv)
{
    argumentCount = argc;
    argumentVector = argv;
    argumentsSet = true;
}

void OptionParser::setResourceFile(const char *fileName)
{
    resourceFile = fileName;
    resourceFileSet = true;
}

bool OptionParser::argumentsGiven() const
{
    return argumentsSet;
}
bool OptionParser::resourceFileGiven() const
{
    return resourceFileSet;
}
bool OptionParser::hasArguments() const
{
    return argumentCount > 1;
}

void OptionParser::addUsageLine(const char *text)
{
    if (!usageLines.append(text))
        exitAfterGrowthFailure("While adding the usage/help  : ", text);
}

void OptionParser::showUsage()
{
    if (!usagePending)
        return;
    usagePending = false;
    endLine();
    for (int i = 0; i < usageLines.count(); ++i) {
        print(usageLines.at(i));
        endLine();
    }
    endLine();
}

void OptionParser::showUsageOnError()
{
    if (usageOnError)
        showUsage();
}

void OptionParser::parseArguments(int argc, const char *const *argv)
{
    setArguments(argc, argv);
    parseCommandLine();
}

void OptionParser::parseArguments(int argc, const char *const *argv, int maxPlainArguments)
{
    setArguments(argc, argv);
    plainArgumentLimit = maxPlainArguments;
    parseCommandLine();
}

void OptionParser::parseArguments(int maxPlainArguments)
{
    plainArgumentLimit = maxPlainArguments;
    parseCommandLine();
}

void OptionParser::parseArguments()
{
    parseCommandLine();
}

bool OptionParser::parseResourceFile(const char *fileName)
{
    setResourceFile(fileName);
    return parseResourceFile();
}

bool OptionParser::parseResourceFile()
{
    if (!prepareValues() || !resourceFileSet)
        return false;
    QFile file(QString::fromLocal8Bit(resourceFile));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    // Only lines closed by a line end count; a trailing fragment is dropped.
    int begin = 0;
    for (int end = content.indexOf(LineEndChar); end >= 0; end = content.indexOf(LineEndChar, begin)) {
        const QByteArray line = content.mid(begin, end - begin);
        if (!line.startsWith(CommentChar))
            parseResourceLine(line);
        begin = end + 1;
    }
    return true;
}

void OptionParser::parseResourceLine(const QByteArray &line)
{
    const int delimiter = line.indexOf(DelimiterChar);
    const bool flagLine
        = line.size() < 3 || delimiter < 0 || line.startsWith(DelimiterChar) || line.endsWith(DelimiterChar);
    const QByteArray name = trimmedBlanks(flagLine ? line : line.left(delimiter));
    const KindFilter accepts = flagLine ? fileFlag : fileValue;

    int slot = NoSlot;
    if (name.size() == 1) {
        if (const ShortOption *option = findShort(name.at(0), accepts))
            slot = option->slot;
    }
    if (slot == NoSlot) {
        if (const LongOption *option = findLong(name.constData(), accepts))
            slot = option->slot;
    }
    if (slot == NoSlot) {
        if (verbose) {
            print("Unknown option in resourcefile : ");
            print(name.constData());
            endLine();
        }
        return;
    }
    storeValue(slot, flagLine ? QByteArray(FlagSetText) : trimmedBlanks(line.mid(delimiter + 1)));
}

const char *OptionParser::value(const char *name)
{
    if (!prepareValues())
        return nullptr;
    const LongOption *option = findLong(name, anyKind);
    return option ? slotValue(option->slot) : nullptr;
}

const char *OptionParser::value(char c)
{
    if (!prepareValues())
        return nullptr;
    const ShortOption *option = findShort(c, anyKind);
    return option ? slotValue(option->slot) : nullptr;
}

QList<QByteArray> OptionParser::allValues(const char *name)
{
    if (!prepareValues())
        return {};
    const LongOption *option = findLong(name, anyKind);
    if (!option || option->slot < 0 || option->slot >= givenValues.size())
        return {};
    return givenValues.at(option->slot);
}

bool OptionParser::isSet(const char *name)
{
    const char *text = value(name);
    return text && std::strcmp(text, FlagSetText) == 0;
}

bool OptionParser::isSet(char c)
{
    const char *text = value(c);
    return text && std::strcmp(text, FlagSetText) == 0;
}

int OptionParser::plainArgumentCount() const
{
    return plainArguments.size();
}

const char *OptionParser::plainArgument(int index) const
{
    if (index < 0 || index >= plainArguments.size())
        return nullptr;
    return argumentVector[plainArguments.at(index)];
}

QByteArray OptionParser::missingValue() const
{
    return valueMissing;
}

// Remembers the first option whose value is absent (null) or empty.
void OptionParser::noteValue(const QByteArray &written, const char *text)
{
    if (valueMissing.isEmpty() && (!text || *text == '\0'))
        valueMissing = written;
}

// The values array is sized once, to the options declared so far; options
// declared later get a slot without storage and never hold a value.
bool OptionParser::prepareValues()
{
    if (valuesReady)
        return true;
    if (slotCount == 0)
        return false;
    values.resize(slotCount);
    givenValues.resize(slotCount);
    valuesReady = true;
    return true;
}

// An empty value was still given, so it must not read back as null.
void OptionParser::storeValue(int slot, const QByteArray &text)
{
    if (slot >= 0 && slot < values.size()) {
        values[slot] = text.isNull() ? QByteArray("") : text;
        givenValues[slot] << values.at(slot);
    }
}

const char *OptionParser::slotValue(int slot) const
{
    if (slot < 0 || slot >= values.size() || values.at(slot).isNull())
        return nullptr;
    return values.at(slot).constData();
}

const OptionParser::LongOption *OptionParser::findLong(const char *name, KindFilter accepts) const
{
    for (int i = 0; i < longOptions.count(); ++i) {
        const LongOption &option = longOptions.at(i);
        if (option.name && std::strcmp(option.name, name) == 0 && accepts(option.kind))
            return &option;
    }
    return nullptr;
}

const OptionParser::ShortOption *OptionParser::findShort(char c, KindFilter accepts) const
{
    for (int i = 0; i < shortOptions.count(); ++i) {
        const ShortOption &option = shortOptions.at(i);
        if (option.name == c && accepts(option.kind))
            return &option;
    }
    return nullptr;
}

void OptionParser::parseCommandLine()
{
    if (!prepareValues() || !argumentsSet)
        return;
    if (plainArgumentLimit == 0)
        plainArgumentLimit = argumentCount;
    // Plain arguments are indices into this argv; an earlier parse's list is stale.
    plainArguments.clear();
    valueMissing.clear();
    for (int i = 1; i < argumentCount; ++i) {
        const char *argument = argumentVector[i];
        int slot = NoSlot;
        if (std::strncmp(argument, longPrefix.constData(), longPrefix.size()) == 0)
            slot = parseLongOption(argument + longPrefix.size());
        else if (argument[0] == shortPrefix)
            slot = posixGrouping ? parseShortGroup(argument + 1) : parseLongOption(argument + 1);
        else
            addPlainArgument(i);
        if (slot == NoSlot)
            continue;
        // A value option without an attached value takes the next argument, whatever it looks like.
        const char *value = i < argumentCount - 1 ? argumentVector[++i] : nullptr;
        noteValue(argument, value);
        if (value)
            storeValue(slot, value);
    }
}

int OptionParser::parseLongOption(const char *text)
{
    const char *equals = std::strchr(text, EqualsChar);
    if (!equals || equals == text)
        return lookUpCommandLineName(text);

    const QByteArray name(text, int(equals - text));
    const int slot = lookUpCommandLineName(name.constData());
    if (slot != NoSlot) {
        noteValue(longPrefix + name, equals + 1);
        storeValue(slot, equals + 1);
    } else {
        reportUnknownArgument(text);
    }
    return NoSlot;
}

// Sets a flag found under the name, or returns the slot of a value option.
int OptionParser::lookUpCommandLineName(const char *name)
{
    const LongOption *option = findLong(name, acceptedOnCommandLine);
    if (!option) {
        reportUnknownArgument(name);
        return NoSlot;
    }
    if (takesValue(option->kind))
        return option->slot;
    storeValue(option->slot, FlagSetText);
    return NoSlot;
}

// Each char is an option of its own. The first value option ends the group:
// it takes the rest of the group, or the next argument when it comes last.
int OptionParser::parseShortGroup(const char *group)
{
    bool anyKnown = false;
    for (const char *c = group; *c != '\0'; ++c) {
        const ShortOption *option = findShort(*c, acceptedOnCommandLine);
        if (!option) {
            showUsageOnError();
            continue;
        }
        anyKnown = true;
        if (!takesValue(option->kind)) {
            storeValue(option->slot, FlagSetText);
            continue;
        }
        if (c[1] == '\0')
            return option->slot;
        const char *rest = c + 1;
        while (*rest == BlankChar || *rest == EqualsChar)
            ++rest;
        noteValue(QByteArray(1, shortPrefix) + *c, rest);
        storeValue(option->slot, rest);
        return NoSlot;
    }
    if (!anyKnown)
        reportUnknownArgument(group);
    return NoSlot;
}

void OptionParser::addPlainArgument(int index)
{
    const char *argument = argumentVector[index];
    if (plainArguments.size() < plainArgumentLimit) {
        plainArguments.append(index);
    } else {
        if (verbose) {
            print("Ignoring extra argument: ");
            print(argument);
            endLine();
        }
        showUsageOnError();
    }
    reportUnknownArgument(argument);
}

void OptionParser::reportUnknownArgument(const char *text)
{
    if (verbose) {
        print("Unknown command argument option : ");
        print(text);
        endLine();
    }
    showUsageOnError();
}
