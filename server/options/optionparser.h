// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CHOMPO_OPTIONS_OPTIONPARSER_H
#define CHOMPO_OPTIONS_OPTIONPARSER_H

#include "growablearray.h"

#include <QByteArray>
#include <QList>
#include <QVector>

// Where an option may appear and whether it takes a value.
enum class OptionKind {
    Value = 1, // value, command line and resource file
    CommandValue = 2, // value, command line only
    FileValue = 3, // value, resource file only
    Flag = 4, // flag, command line and resource file
    CommandFlag = 5, // flag, command line only
    FileFlag = 6 // flag, resource file only
};

// Parses program options given on the command line (--name value, --name=value,
// -c value, POSIX groups such as -hp80) or in a resource file of "name : value"
// lines. Declare every option first, then parse, then query.
//
// Option names, usage texts and argv are not copied: they must outlive the
// parser. Texts returned by value() belong to the parser. Reports go to
// standard output, only in verbose mode. A failed allocation prints an error
// and ends the process.
class OptionParser
{
public:
    OptionParser();
    explicit OptionParser(int maxOptions);
    OptionParser(int maxOptions, int maxCharOptions);

    // Declarations; the combined form gives both names one value slot.
    void addValue(const char *name);
    void addValue(char c);
    void addValue(const char *name, char c);
    void addCommandValue(const char *name);
    void addCommandValue(char c);
    void addCommandValue(const char *name, char c);
    void addFileValue(const char *name);
    void addFileValue(char c);
    void addFileValue(const char *name, char c);
    void addFlag(const char *name);
    void addFlag(char c);
    void addFlag(const char *name, char c);
    void addCommandFlag(const char *name);
    void addCommandFlag(char c);
    void addCommandFlag(const char *name, char c);
    void addFileFlag(const char *name);
    void addFileFlag(char c);
    void addFileFlag(const char *name, char c);

    void enableVerbose();
    // Affects only short names declared afterwards.
    void disablePosixGroups();
    bool posixGroups() const;
    void setUsageOnError(bool enabled);
    void setShortPrefix(char prefix);
    // Uses at most the first two characters.
    void setLongPrefix(const char *prefix);

    void setArguments(int argc, const char *const *argv);
    void setResourceFile(const char *fileName);
    bool argumentsGiven() const;
    bool resourceFileGiven() const;
    bool hasArguments() const;

    void addUsageLine(const char *text);
    // Prints the usage; only the first call in the parser's life prints.
    void showUsage();
    void showUsageOnError();

    void parseArguments(int argc, const char *const *argv);
    void parseArguments(int argc, const char *const *argv, int maxPlainArguments);
    void parseArguments(int maxPlainArguments);
    void parseArguments();
    bool parseResourceFile(const char *fileName);
    bool parseResourceFile();

    // The value given for an option, "true" for a given flag, null if never given.
    const char *value(const char *name);
    const char *value(char c);
    // Every value given for an option, in the order given (value() is the
    // last one); empty if never given.
    QList<QByteArray> allValues(const char *name);
    bool isSet(const char *name);
    bool isSet(char c);
    int plainArgumentCount() const;
    const char *plainArgument(int index) const;
    // The first value option of the last command-line parse that came without
    // a value (the last argument) or with an empty one, named as written
    // ("--verify", "-p"); empty when every value option got a value. The
    // parse itself goes on as before: a program that cannot do without the
    // value refuses it.
    QByteArray missingValue() const;

private:
    struct LongOption {
        const char *name;
        OptionKind kind;
        int slot;
    };
    struct ShortOption {
        char name;
        OptionKind kind;
        int slot;
    };
    using KindFilter = bool (*)(OptionKind);

    void declare(OptionKind kind, const char *name);
    void declare(OptionKind kind, char c);
    void declare(OptionKind kind, const char *name, char c);
    void registerLong(const char *name, OptionKind kind);
    void registerShort(char c, OptionKind kind);

    bool prepareValues();
    void storeValue(int slot, const QByteArray &text);
    const char *slotValue(int slot) const;

    const LongOption *findLong(const char *name, KindFilter accepts) const;
    const ShortOption *findShort(char c, KindFilter accepts) const;

    void parseCommandLine();
    int parseLongOption(const char *text);
    int lookUpCommandLineName(const char *name);
    int parseShortGroup(const char *group);
    void addPlainArgument(int index);
    void noteValue(const QByteArray &written, const char *text);
    void reportUnknownArgument(const char *text);
    void parseResourceLine(const QByteArray &line);

    GrowableArray<LongOption> longOptions;
    GrowableArray<ShortOption> shortOptions;
    GrowableArray<const char *> usageLines;
    int slotCount = 0;
    QVector<QByteArray> values;
    QVector<QList<QByteArray>> givenValues;
    bool valuesReady = false;

    int argumentCount = 0;
    const char *const *argumentVector = nullptr;
    bool argumentsSet = false;
    QVector<int> plainArguments;
    int plainArgumentLimit = 0;
    QByteArray valueMissing;

    const char *resourceFile = nullptr;
    bool resourceFileSet = false;

    bool posixGrouping = true;
    bool verbose = false;
    bool usageOnError = false;
    bool usagePending = true;
    char shortPrefix = '-';
    QByteArray longPrefix = "--";

    Q_DISABLE_COPY(OptionParser)
};

#endif
