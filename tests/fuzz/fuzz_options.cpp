// SPDX-License-Identifier: GPL-3.0-or-later
// The option parser on any argument vector: the server's declarations plus
// one option of every kind, with the parser's settings taken from the first
// byte and the arguments split at zero bytes. Whatever the arguments, every
// query gives a terminated text or null, both names of an option read one
// slot, and every plain argument is one of the arguments.

#include "optionparser.h"

#include <QByteArrayList>
#include <QVector>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Declaration {
    const char *name;
    char c;
};

// The server's options, then one of every further kind.
constexpr Declaration Values[] = {{"bind", 'b'}, {"port", 'p'}, {"maxplayers", 'm'}, {"bots", 0}, {"rounds", 'r'}};
constexpr Declaration Flags[] = {{"nocolorblocks", 0}, {"help", 'h'}};
constexpr Declaration CommandValue{"name", 'n'};
constexpr Declaration FileValue{"file", 'f'};
constexpr Declaration CommandFlag{"quiet", 'q'};
constexpr Declaration FileFlag{"fast", 'x'};

enum Setting : uint8_t {
    Verbose = 1,
    PosixGroupsOff = 2,
    UsageOnError = 4,
    OtherPrefixes = 8,
    PlainLimit = 16, // the upper three bits give the limit
};

void checkQuery(OptionParser &parser, const Declaration &declaration)
{
    const char *byName = parser.value(declaration.name);
    if (byName)
        check(std::strlen(byName) < 1u << 20);
    check(parser.isSet(declaration.name) == (byName && std::strcmp(byName, "true") == 0));
    if (declaration.c && parser.posixGroups()) {
        check(parser.value(declaration.c) == byName);
        check(parser.isSet(declaration.c) == parser.isSet(declaration.name));
    }
}

void declare(OptionParser &parser)
{
    for (const Declaration &value : Values) {
        if (value.c)
            parser.addValue(value.name, value.c);
        else
            parser.addValue(value.name);
    }
    for (const Declaration &flag : Flags) {
        if (flag.c)
            parser.addFlag(flag.name, flag.c);
        else
            parser.addFlag(flag.name);
    }
    parser.addCommandValue(CommandValue.name, CommandValue.c);
    parser.addFileValue(FileValue.name, FileValue.c);
    parser.addCommandFlag(CommandFlag.name, CommandFlag.c);
    parser.addFileFlag(FileFlag.name, FileFlag.c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Verbose reports go to standard output; nobody reads them here.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    Q_UNUSED(quiet);
    if (size == 0)
        return 0;

    const uint8_t settings = data[0];
    QByteArrayList arguments = QByteArray(reinterpret_cast<const char *>(data + 1), int(size - 1)).split('\0');
    arguments.prepend("server");
    QVector<const char *> argv;
    for (const QByteArray &argument : qAsConst(arguments))
        argv << argument.constData();
    argv << nullptr;

    OptionParser parser(2, 2);
    if (settings & Verbose)
        parser.enableVerbose();
    if (settings & PosixGroupsOff)
        parser.disablePosixGroups();
    parser.setUsageOnError(settings & UsageOnError);
    if (settings & OtherPrefixes) {
        parser.setShortPrefix('/');
        parser.setLongPrefix("//");
    }
    parser.addUsageLine("Usage: server [OPTION]");
    declare(parser);
    const int argc = arguments.size();
    if (settings & PlainLimit)
        parser.parseArguments(argc, argv.constData(), settings >> 5);
    else
        parser.parseArguments(argc, argv.constData());

    for (const Declaration &value : Values)
        checkQuery(parser, value);
    for (const Declaration &flag : Flags)
        checkQuery(parser, flag);
    for (const Declaration &declaration : {CommandValue, FileValue, CommandFlag, FileFlag})
        checkQuery(parser, declaration);
    // Options only a resource file may set stay unset.
    check(!parser.value(FileValue.name));
    check(!parser.isSet(FileFlag.name));

    check(parser.plainArgumentCount() >= 0 && parser.plainArgumentCount() < argc);
    for (int i = 0; i < parser.plainArgumentCount(); ++i) {
        const char *plain = parser.plainArgument(i);
        check(std::find(argv.constBegin() + 1, argv.constEnd() - 1, plain) != argv.constEnd() - 1);
    }
    check(!parser.plainArgument(parser.plainArgumentCount()));
    return 0;
}
