// SPDX-License-Identifier: GPL-3.0-or-later
#include "optionparser.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Holds an argv built from a list; the parser keeps pointers into it.
class ArgumentList
{
public:
    explicit ArgumentList(const QStringList &arguments)
    {
        storage << QByteArrayLiteral("server");
        for (const QString &argument : arguments)
            storage << argument.toUtf8();
        for (const QByteArray &argument : storage)
            pointers << argument.constData();
        pointers << nullptr;
    }
    int argc() const { return storage.size(); }
    const char *const *argv() const { return pointers.constData(); }

private:
    QVector<QByteArray> storage;
    QVector<const char *> pointers;
};

// Runs a piece of code with standard output redirected into a file and
// returns what it printed.
QByteArray captureStdout(const std::function<void()> &body)
{
    std::fflush(stdout);
    QTemporaryFile file;
    if (!file.open())
        qFatal("cannot create a capture file");
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    body();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    file.seek(0);
    return file.readAll();
}

struct ChildResult {
    QByteArray output;
    bool exited = false;
    int status = -1;
};

// Runs code that ends the process in a child whose standard output is a pipe.
ChildResult runInChild(const std::function<void()> &body)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        qFatal("pipe failed");
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDOUT_FILENO);
        body();
        _exit(99);
    }
    close(pipeEnds[1]);
    ChildResult result;
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, int(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.exited = WIFEXITED(status);
    result.status = WEXITSTATUS(status);
    return result;
}

#if defined(__SANITIZE_ADDRESS__)
#define CHOMPO_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHOMPO_ADDRESS_SANITIZER
#endif
#endif

#ifdef CHOMPO_ADDRESS_SANITIZER
} // namespace

// AddressSanitizer reserves terabytes for its shadow memory, so a cap on the
// address space would break the sanitizer itself, and its allocator aborts
// where malloc returns null. Under it every allocation above 80 MB is
// refused with null instead: the tables' next doubling (96 MB and more)
// fails as it would when memory runs out. The children end through exit(),
// whose leak check cannot see a forked child's stack and reports what the
// stack holds; the parser's leaks are checked by its fuzz target instead.
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=80:detect_leaks=0";
}

namespace {

// The allocator refuses the next large allocation by itself.
void limitAddressSpace()
{
}
#else
// Caps the address space a little above what the process uses now, so that
// the next large allocation fails.
void limitAddressSpace()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        _exit(98);
    const rlim_t pages = statm.readAll().split(' ').value(0).toULongLong();
    const rlim_t limit = pages * rlim_t(sysconf(_SC_PAGESIZE)) + 8 * 1024 * 1024;
    const rlimit cap = {limit, limit};
    if (setrlimit(RLIMIT_AS, &cap) != 0)
        _exit(98);
}
#endif

const char Usage[] = "Usage: server [options]\n  -p, --port";

// The server's shape of declarations: a value and a flag with both names.
void declarePortAndHelp(OptionParser &parser)
{
    parser.addValue("port", 'p');
    parser.addFlag("help", 'h');
}

QByteArray text(const char *value)
{
    return value ? QByteArray(value) : QByteArray();
}

QStringList plainArguments(const OptionParser &parser)
{
    QStringList plain;
    for (int i = 0; i < parser.plainArgumentCount(); ++i)
        plain << QString::fromUtf8(parser.plainArgument(i));
    return plain;
}

QByteArray unknown(const char *argument)
{
    return QByteArray("Unknown command argument option : ") + argument + '\n';
}

} // namespace

class OptionParserTest : public QObject
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void missingValueIsNamed_data();
    void missingValueIsNamed();
    void kindsDecideWhereOptionsCount_data();
    void kindsDecideWhereOptionsCount();
    void plainArgumentLimit();
    void usagePrintedOnce();
    void usageOnErrorPrintedOnceAmongReports();
    void queriesBeforeDeclarations();
    void declarationsAfterParsing();
    void repeatedParseReplacesValues();
    void posixGroupsOff();
    void customPrefixes();
    void growsBeyondCapacity_data();
    void growsBeyondCapacity();
    void resourceFileLines_data();
    void resourceFileLines();
    void resourceFileResult();
    void allocationFailureEndsProcess_data();
    void allocationFailureEndsProcess();
};

void OptionParserTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<bool>("help");
    QTest::addColumn<QStringList>("plain");
    QTest::addColumn<QByteArray>("output");

    const QByteArray none;
    const QStringList noPlain;
    QTest::newRow("--port 80") << QStringList{"--port", "80"} << QByteArray("80") << false << noPlain << none;
    QTest::newRow("--port=80") << QStringList{"--port=80"} << QByteArray("80") << false << noPlain << none;
    QTest::newRow("-p 80") << QStringList{"-p", "80"} << QByteArray("80") << false << noPlain << none;
    QTest::newRow("-p80") << QStringList{"-p80"} << QByteArray("80") << false << noPlain << none;
    QTest::newRow("-p=80") << QStringList{"-p=80"} << QByteArray("80") << false << noPlain << none;
    QTest::newRow("-p' = 80'") << QStringList{"-p = 80"} << QByteArray("80") << false << noPlain << none;
    QTest::newRow("-h -p 80") << QStringList{"-h", "-p", "80"} << QByteArray("80") << true << noPlain << none;
    QTest::newRow("--help --port 80") << QStringList{"--help", "--port", "80"} << QByteArray("80") << true << noPlain
                                      << none;
    QTest::newRow("group -hp80") << QStringList{"-hp80"} << QByteArray("80") << true << noPlain << none;
    QTest::newRow("group -hp 80") << QStringList{"-hp", "80"} << QByteArray("80") << true << noPlain << none;
    QTest::newRow("-h last") << QStringList{"-p", "1", "-h"} << QByteArray("1") << true << noPlain << none;
    QTest::newRow("value char takes rest of group")
        << QStringList{"-ph"} << QByteArray("h") << false << noPlain << none;
    QTest::newRow("flag char takes no value") << QStringList{"-h80"} << none << true << noPlain << none;
    QTest::newRow("--port last") << QStringList{"--port"} << none << false << noPlain << none;
    QTest::newRow("-p last") << QStringList{"-h", "-p"} << none << true << noPlain << none;
    QTest::newRow("--port -h") << QStringList{"--port", "-h"} << QByteArray("-h") << false << noPlain << none;
    QTest::newRow("-p --help") << QStringList{"-p", "--help"} << QByteArray("--help") << false << noPlain << none;
    QTest::newRow("--port= empty") << QStringList{"--port="} << QByteArray("") << false << noPlain << none;
    QTest::newRow("first equals splits") << QStringList{"--port=a=b"} << QByteArray("a=b") << false << noPlain << none;
    QTest::newRow("later value wins") << QStringList{"-p", "1", "--port=2"} << QByteArray("2") << false << noPlain
                                      << none;
    QTest::newRow("--help=x") << QStringList{"--help=x"} << none << true << noPlain << unknown("help=x");
    QTest::newRow("unknown long") << QStringList{"--bind", "1.2.3.4"} << none << false << QStringList{"1.2.3.4"}
                                  << unknown("bind") + unknown("1.2.3.4");
    QTest::newRow("unknown long with value")
        << QStringList{"--bind=1.2.3.4"} << none << false << noPlain << unknown("bind") + unknown("bind=1.2.3.4");
    QTest::newRow("equals first") << QStringList{"--=80"} << none << false << noPlain << unknown("=80");
    QTest::newRow("unknown group") << QStringList{"-xy"} << none << false << noPlain << unknown("xy");
    QTest::newRow("unknown chars beside known") << QStringList{"-xhy"} << none << true << noPlain << none;
    QTest::newRow("stray word") << QStringList{"foo"} << none << false << QStringList{"foo"} << unknown("foo");
    QTest::newRow("words around options") << QStringList{"a", "--port", "80", "b"} << QByteArray("80") << false
                                          << QStringList{"a", "b"} << unknown("a") + unknown("b");
    QTest::newRow("lone prefix") << QStringList{"-"} << none << false << noPlain << unknown("");
}

void OptionParserTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, port);
    QFETCH(bool, help);
    QFETCH(QStringList, plain);
    QFETCH(QByteArray, output);

    OptionParser parser;
    declarePortAndHelp(parser);
    parser.enableVerbose();
    const ArgumentList argv(arguments);
    const QByteArray printed = captureStdout([&] { parser.parseArguments(argv.argc(), argv.argv()); });

    QCOMPARE(printed, output);
    QCOMPARE(text(parser.value("port")), port);
    QCOMPARE(text(parser.value('p')), port);
    QCOMPARE(text(parser.value("port")).isNull(), port.isNull());
    QCOMPARE(parser.isSet("help"), help);
    QCOMPARE(parser.isSet('h'), help);
    QCOMPARE(plainArguments(parser), plain);
}

void OptionParserTest::missingValueIsNamed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("missing");

    const QByteArray none;
    QTest::newRow("--port 80") << QStringList{"--port", "80"} << none;
    QTest::newRow("-p80") << QStringList{"-p80"} << none;
    QTest::newRow("--port -h takes -h") << QStringList{"--port", "-h"} << none;
    QTest::newRow("flags only") << QStringList{"-h", "--help"} << none;
    QTest::newRow("unknown option last") << QStringList{"--bind"} << none;
    QTest::newRow("--port last") << QStringList{"--port"} << QByteArray("--port");
    QTest::newRow("-p last") << QStringList{"-h", "-p"} << QByteArray("-p");
    QTest::newRow("group ends in -p") << QStringList{"-hp"} << QByteArray("-hp");
    QTest::newRow("--port empty") << QStringList{"--port", ""} << QByteArray("--port");
    QTest::newRow("--port= empty") << QStringList{"--port="} << QByteArray("--port");
    QTest::newRow("-p= empty") << QStringList{"-p="} << QByteArray("-p");
    QTest::newRow("-p' ' blank") << QStringList{"-p "} << QByteArray("-p");
    QTest::newRow("the first one is named") << QStringList{"--port=", "-p"} << QByteArray("--port");
    QTest::newRow("a later value leaves the name") << QStringList{"--port=", "--port", "80"} << QByteArray("--port");
}

// The parse stores what it always stored; the option that lacks its value
// is named, so that a program that needs the value can refuse it.
void OptionParserTest::missingValueIsNamed()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, missing);

    OptionParser parser;
    declarePortAndHelp(parser);
    parser.enableVerbose();
    const ArgumentList argv(arguments);
    captureStdout([&] { parser.parseArguments(argv.argc(), argv.argv()); });
    QCOMPARE(parser.missingValue(), missing);

    // Another parse starts afresh.
    const ArgumentList complete({"--port", "80"});
    parser.parseArguments(complete.argc(), complete.argv());
    QCOMPARE(parser.missingValue(), QByteArray());
}

// Each declaration family gives its kind: where the option is taken and
// whether it takes a value.
void OptionParserTest::kindsDecideWhereOptionsCount_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("onCommandLine");
    QTest::addColumn<bool>("inFile");
    QTest::addColumn<bool>("takesValue");

    QTest::newRow("Value") << int(OptionKind::Value) << true << true << true;
    QTest::newRow("CommandValue") << int(OptionKind::CommandValue) << true << false << true;
    QTest::newRow("FileValue") << int(OptionKind::FileValue) << false << true << true;
    QTest::newRow("Flag") << int(OptionKind::Flag) << true << true << false;
    QTest::newRow("CommandFlag") << int(OptionKind::CommandFlag) << true << false << false;
    QTest::newRow("FileFlag") << int(OptionKind::FileFlag) << false << true << false;
}

void OptionParserTest::kindsDecideWhereOptionsCount()
{
    QFETCH(int, kind);
    QFETCH(bool, onCommandLine);
    QFETCH(bool, inFile);
    QFETCH(bool, takesValue);

    // Declares "level"/l, "long" and s with the same kind, through each form.
    const auto declare = [kind](OptionParser &parser) {
        using Add = void (OptionParser::*)(const char *);
        using AddChar = void (OptionParser::*)(char);
        using AddBoth = void (OptionParser::*)(const char *, char);
        struct Family {
            Add add;
            AddChar addChar;
            AddBoth addBoth;
        };
        const Family families[] = {
            {&OptionParser::addValue, &OptionParser::addValue, &OptionParser::addValue},
            {&OptionParser::addCommandValue, &OptionParser::addCommandValue, &OptionParser::addCommandValue},
            {&OptionParser::addFileValue, &OptionParser::addFileValue, &OptionParser::addFileValue},
            {&OptionParser::addFlag, &OptionParser::addFlag, &OptionParser::addFlag},
            {&OptionParser::addCommandFlag, &OptionParser::addCommandFlag, &OptionParser::addCommandFlag},
            {&OptionParser::addFileFlag, &OptionParser::addFileFlag, &OptionParser::addFileFlag},
        };
        const Family &family = families[kind - 1];
        (parser.*family.addBoth)("level", 'l');
        (parser.*family.add)("long");
        (parser.*family.addChar)('s');
    };
    const QByteArray expected = takesValue ? "7" : "true";

    OptionParser commandLine;
    declare(commandLine);
    const ArgumentList argv(takesValue ? QStringList{"--level", "7", "--long=7", "-s7"}
                                       : QStringList{"--level", "--long", "-s"});
    commandLine.parseArguments(argv.argc(), argv.argv());
    for (const QByteArray &value :
         {text(commandLine.value('l')), text(commandLine.value("long")), text(commandLine.value('s'))})
        QCOMPARE(value, onCommandLine ? expected : QByteArray());

    QTemporaryDir dir;
    QFile file(dir.filePath("rc"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(takesValue ? "level : 7\nlong : 7\ns : 7\n" : "level\nlong\ns\n");
    file.close();
    const QByteArray fileName = QFile::encodeName(file.fileName());
    OptionParser resource;
    declare(resource);
    QVERIFY(resource.parseResourceFile(fileName.constData()));
    for (const QByteArray &value :
         {text(resource.value("level")), text(resource.value("long")), text(resource.value('s'))})
        QCOMPARE(value, inFile ? expected : QByteArray());
}

void OptionParserTest::plainArgumentLimit()
{
    OptionParser parser;
    declarePortAndHelp(parser);
    parser.enableVerbose();
    const ArgumentList argv({"a", "-p", "80", "b", "c"});
    const QByteArray printed = captureStdout([&] { parser.parseArguments(argv.argc(), argv.argv(), 2); });

    QCOMPARE(printed, unknown("a") + unknown("b") + "Ignoring extra argument: c\n" + unknown("c"));
    QCOMPARE(plainArguments(parser), (QStringList{"a", "b"}));
    QCOMPARE(text(parser.value("port")), QByteArray("80"));
    QVERIFY(!parser.plainArgument(2));
    QVERIFY(!parser.plainArgument(-1));
}

void OptionParserTest::usagePrintedOnce()
{
    OptionParser parser;
    parser.addUsageLine("first");
    parser.addUsageLine("two\nlines");
    parser.addUsageLine("third");
    parser.addUsageLine("fourth grows the list");
    const QByteArray printed = captureStdout([&] {
        parser.showUsage();
        parser.showUsage();
    });
    QCOMPARE(printed, QByteArray("\nfirst\ntwo\nlines\nthird\nfourth grows the list\n\n"));
}

void OptionParserTest::usageOnErrorPrintedOnceAmongReports()
{
    const QByteArray usage = QByteArray("\n") + Usage + "\n\n";
    struct Case {
        bool usageOnError;
        bool verbose;
        QByteArray output;
    };
    const Case cases[] = {
        {true, true, unknown("x") + usage + unknown("y")},
        {true, false, usage},
        {false, true, unknown("x") + unknown("y")},
        {false, false, QByteArray()},
    };
    for (const Case &c : cases) {
        OptionParser parser;
        declarePortAndHelp(parser);
        parser.addUsageLine(Usage);
        parser.setUsageOnError(c.usageOnError);
        if (c.verbose)
            parser.enableVerbose();
        const ArgumentList argv({"--x", "-p", "1", "y"});
        const QByteArray printed = captureStdout([&] {
            parser.parseArguments(argv.argc(), argv.argv());
            parser.showUsageOnError();
        });
        QCOMPARE(printed, c.output);
        // The automatic usage counts as the one print.
        QCOMPARE(captureStdout([&] { parser.showUsage(); }).isEmpty(), c.usageOnError);
    }
}

void OptionParserTest::queriesBeforeDeclarations()
{
    OptionParser parser;
    parser.enableVerbose();
    const ArgumentList argv({"--port", "80", "foo"});
    QCOMPARE(captureStdout([&] { parser.parseArguments(argv.argc(), argv.argv()); }), QByteArray());
    QVERIFY(!parser.value("port"));
    QVERIFY(!parser.value('p'));
    QVERIFY(!parser.isSet("help"));
    QCOMPARE(parser.plainArgumentCount(), 0);
    QVERIFY(parser.argumentsGiven());
    QVERIFY(parser.hasArguments());

    // Nothing was fixed by the early calls: options declared now still work.
    declarePortAndHelp(parser);
    QCOMPARE(captureStdout([&] { parser.parseArguments(); }), unknown("foo"));
    QCOMPARE(text(parser.value("port")), QByteArray("80"));
}

void OptionParserTest::declarationsAfterParsing()
{
    OptionParser parser;
    declarePortAndHelp(parser);
    const ArgumentList first({"-p", "80"});
    parser.parseArguments(first.argc(), first.argv());

    parser.addValue("late", 'l');
    parser.addFlag("later");
    const ArgumentList second({"--late", "5", "-l6", "--later", "-h"});
    parser.parseArguments(second.argc(), second.argv());
    QVERIFY(!parser.value("late"));
    QVERIFY(!parser.value('l'));
    QVERIFY(!parser.isSet("later"));
    QVERIFY(parser.isSet("help"));
    QCOMPARE(text(parser.value("port")), QByteArray("80"));
    QCOMPARE(parser.plainArgumentCount(), 0);
}

void OptionParserTest::repeatedParseReplacesValues()
{
    OptionParser parser;
    declarePortAndHelp(parser);
    const ArgumentList first({"-p", "80", "one", "two"});
    parser.parseArguments(first.argc(), first.argv());
    const ArgumentList second({"three", "-p", "90"});
    parser.parseArguments(second.argc(), second.argv());
    QCOMPARE(text(parser.value("port")), QByteArray("90"));
    QCOMPARE(plainArguments(parser), QStringList{"three"});

    // isSet wants exactly "true" in the slot.
    for (const char *given : {"true", "TRUE", "yes", "true "}) {
        const ArgumentList argv({"--port", given});
        parser.parseArguments(argv.argc(), argv.argv());
        QCOMPARE(parser.isSet('p'), qstrcmp(given, "true") == 0);
    }
}

void OptionParserTest::posixGroupsOff()
{
    OptionParser parser;
    parser.enableVerbose();
    QVERIFY(parser.posixGroups());
    parser.disablePosixGroups();
    QVERIFY(!parser.posixGroups());
    const QByteArray declared = captureStdout([&] { declarePortAndHelp(parser); });
    QCOMPARE(declared,
             QByteArray("Ignoring the option character \"p\" ( POSIX options are turned off )\n"
                        "Ignoring the option character \"h\" ( POSIX options are turned off )\n"));

    const ArgumentList argv({"-port", "80", "-h", "-help"});
    QCOMPARE(captureStdout([&] { parser.parseArguments(argv.argc(), argv.argv()); }), unknown("h"));
    QCOMPARE(text(parser.value("port")), QByteArray("80"));
    QVERIFY(!parser.value('p'));
    QVERIFY(parser.isSet("help"));
}

void OptionParserTest::customPrefixes()
{
    OptionParser parser;
    declarePortAndHelp(parser);
    parser.setShortPrefix('/');
    parser.setLongPrefix("++-");
    const ArgumentList argv({"++port", "80", "/h", "--help"});
    parser.parseArguments(argv.argc(), argv.argv());
    QCOMPARE(text(parser.value("port")), QByteArray("80"));
    QVERIFY(parser.isSet("help"));
    QCOMPARE(plainArguments(parser), QStringList{"--help"});
}

void OptionParserTest::growsBeyondCapacity_data()
{
    QTest::addColumn<int>("longCapacity");
    QTest::addColumn<int>("shortCapacity");

    QTest::newRow("no room") << 0 << 0;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("long only") << 2 << 40;
    QTest::newRow("default") << 10 << 10;
}

void OptionParserTest::growsBeyondCapacity()
{
    QFETCH(int, longCapacity);
    QFETCH(int, shortCapacity);

    OptionParser parser(longCapacity, shortCapacity);
    QVector<QByteArray> names;
    for (int i = 0; i < 26; ++i)
        names << "option" + QByteArray::number(i);
    QStringList arguments;
    for (int i = 0; i < 26; ++i) {
        parser.addValue(names.at(i).constData(), char('a' + i));
        arguments << QString("-%1%2").arg(QChar('a' + i)).arg(i);
    }
    const ArgumentList argv(arguments);
    parser.parseArguments(argv.argc(), argv.argv());
    for (int i = 0; i < 26; ++i) {
        QCOMPARE(text(parser.value(names.at(i).constData())), QByteArray::number(i));
        QCOMPARE(text(parser.value(char('a' + i))), QByteArray::number(i));
    }
}

void OptionParserTest::resourceFileLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<bool>("help");
    QTest::addColumn<QByteArray>("output");

    const QByteArray none;
    const auto unknownLine
        = [](const char *name) { return QByteArray("Unknown option in resourcefile : ") + name + '\n'; };
    QTest::newRow("spaced") << QByteArray("port : 80\n") << QByteArray("80") << false << none;
    QTest::newRow("tight") << QByteArray("port:80\n") << QByteArray("80") << false << none;
    QTest::newRow("padded") << QByteArray("   port   :   80  \n") << QByteArray("80") << false << none;
    QTest::newRow("short name") << QByteArray("p : 80\n") << QByteArray("80") << false << none;
    QTest::newRow("value keeps later delimiters")
        << QByteArray("port : a : b\n") << QByteArray("a : b") << false << none;
    QTest::newRow("empty value") << QByteArray("port : \n") << QByteArray("") << false << none;
    QTest::newRow("comment") << QByteArray("# port : 80\n") << none << false << none;
    QTest::newRow("comment after blank") << QByteArray(" # port : 80\n") << none << false << unknownLine("# port");
    QTest::newRow("unterminated last line") << QByteArray("help\nport : 80") << none << true << none;
    QTest::newRow("later line wins") << QByteArray("port : 80\nport : 90\n") << QByteArray("90") << false << none;
    QTest::newRow("flag") << QByteArray("help\n") << none << true << none;
    QTest::newRow("short flag") << QByteArray("h\n") << none << true << none;
    QTest::newRow("padded flag") << QByteArray("  help  \n") << none << true << none;
    QTest::newRow("leading delimiter") << QByteArray(": 80\n") << none << false << unknownLine(": 80");
    QTest::newRow("trailing delimiter") << QByteArray("port :\n") << none << false << unknownLine("port :");
    QTest::newRow("value line for a flag") << QByteArray("help : yes\n") << none << false << unknownLine("help");
    QTest::newRow("flag line for a value") << QByteArray("port\n") << none << false << unknownLine("port");
    QTest::newRow("unknown name") << QByteArray("bind : 1.2.3.4\nport : 80\n") << QByteArray("80") << false
                                  << unknownLine("bind");
}

void OptionParserTest::resourceFileLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, port);
    QFETCH(bool, help);
    QFETCH(QByteArray, output);

    QTemporaryDir dir;
    QFile file(dir.filePath("chomporc"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    const QByteArray fileName = QFile::encodeName(file.fileName());

    OptionParser parser;
    declarePortAndHelp(parser);
    parser.enableVerbose();
    bool parsed = false;
    const QByteArray printed = captureStdout([&] { parsed = parser.parseResourceFile(fileName.constData()); });
    QVERIFY(parsed);
    QVERIFY(parser.resourceFileGiven());
    QCOMPARE(printed, output);
    QCOMPARE(text(parser.value("port")), port);
    QCOMPARE(text(parser.value("port")).isNull(), port.isNull());
    QCOMPARE(parser.isSet("help"), help);
}

void OptionParserTest::resourceFileResult()
{
    OptionParser noOptions;
    QVERIFY(!noOptions.parseResourceFile("/dev/null"));

    OptionParser parser;
    declarePortAndHelp(parser);
    QVERIFY(!parser.parseResourceFile());
    QVERIFY(!parser.resourceFileGiven());
    QVERIFY(!parser.parseResourceFile("/nonexistent/chomporc"));
    QVERIFY(parser.parseResourceFile("/dev/null"));
}

enum class Table {
    Construction,
    LongNames,
    ShortChars,
    UsageLines
};
Q_DECLARE_METATYPE(Table)

void OptionParserTest::allocationFailureEndsProcess_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<QByteArray>("output");

    const QByteArray extra = "\nOPTIONS ERROR : Failed allocating extra memory \n";
    QTest::newRow("construction") << Table::Construction
                                  << QByteArray("\nOPTIONS ERROR : Failed allocating memory\nExiting.\n");
    QTest::newRow("long name") << Table::LongNames << extra + "While adding the option : \"last\"\nExiting.\n\n";
    QTest::newRow("short char") << Table::ShortChars << extra + "While adding the option: \"z\"\nExiting.\n\n";
    QTest::newRow("usage line") << Table::UsageLines << extra + "While adding the usage/help  : \"last\"\nExiting.\n\n";
}

// Fills a table until its next doubling needs more than a malloc arena can
// hold in reserve (64 MB), caps the address space, then adds one more entry.
void OptionParserTest::allocationFailureEndsProcess()
{
    QFETCH(Table, table);
    QFETCH(QByteArray, output);

    const ChildResult result = runInChild([table] {
        if (table == Table::Construction) {
            limitAddressSpace();
            OptionParser parser(1 << 28);
            return;
        }
        constexpr int Entries = 1 << 22;
        OptionParser parser(table == Table::LongNames ? Entries : 1, table == Table::ShortChars ? Entries : 1);
        switch (table) {
        case Table::LongNames:
            for (int i = 0; i < Entries; ++i)
                parser.addFlag("filler");
            limitAddressSpace();
            parser.addFlag("last");
            break;
        case Table::ShortChars:
            for (int i = 0; i < Entries; ++i)
                parser.addFlag('y');
            limitAddressSpace();
            parser.addFlag('z');
            break;
        default:
            // The usage list starts with room for 3 and doubles.
            for (int i = 0; i < 3 << 21; ++i)
                parser.addUsageLine("filler");
            limitAddressSpace();
            parser.addUsageLine("last");
        }
    });
    QCOMPARE(result.output, output);
    QVERIFY(result.exited);
    QCOMPARE(result.status, EXIT_FAILURE);
}

QTEST_GUILESS_MAIN(OptionParserTest)
#include "tst_optionparser.moc"
