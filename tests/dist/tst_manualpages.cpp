// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// Every option a program's help names is documented in its manual page, and
// the page documents no other, so the pages cannot fall behind the programs.
class TestManualPages : public QObject
{
    Q_OBJECT

private slots:
    void sameOptionsAsTheHelp_data();
    void sameOptionsAsTheHelp();
};

namespace {
// The options a help text names where it lists them: "  -p, --port <port>".
QStringList helpOptions(const QString &help)
{
    QStringList options;
    static const QRegularExpression listing(QStringLiteral("^\\s+(-.*)$"), QRegularExpression::MultilineOption);
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])(--?[A-Za-z][\\w-]*)"));
    auto lines = listing.globalMatch(help);
    while (lines.hasNext()) {
        const QString line = lines.next().captured(1).section(QStringLiteral("  "), 0, 0);
        auto names = option.globalMatch(line);
        while (names.hasNext())
            options.append(names.next().captured(1));
    }
    return options;
}
}

void TestManualPages::sameOptionsAsTheHelp_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("page");
    QTest::newRow("server") << QStringLiteral("server") << QStringLiteral("chompo-server.6.in");
    QTest::newRow("client") << QStringLiteral("client") << QStringLiteral("chompo.6.in");
    QTest::newRow("directory") << QStringLiteral("chompo-directory") << QStringLiteral("chompo-directory.6.in");
    for (const char *language : {"de", "es", "fr"})
        QTest::newRow(qPrintable(QStringLiteral("client, %1").arg(QLatin1String(language))))
            << QStringLiteral("client") << QStringLiteral("%1/chompo.6.in").arg(QLatin1String(language));
}

void TestManualPages::sameOptionsAsTheHelp()
{
    QFETCH(QString, program);
    QFETCH(QString, page);

    QProcess process;
    process.start(qEnvironmentVariable("CHOMPO_BIN_DIR") + QLatin1Char('/') + program, {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished(10000));
    const QString help = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QStringList options = helpOptions(help);
    QVERIFY2(options.contains(QStringLiteral("--help")), qPrintable(help));

    QFile file(qEnvironmentVariable("CHOMPO_SOURCE_DIR") + QStringLiteral("/dist/man/") + page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(file.readAll());
    // The option lines of the page: ".TP" followed by the option in roff,
    // where a minus sign is written "\-".
    QStringList documented;
    const QStringList lines = manual.split(QLatin1Char('\n'));
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i - 1] == QLatin1String(".TP"))
            documented.append(QString(lines[i]).replace(QLatin1String("\\-"), QLatin1String("-")));
    }
    QStringList pageOptions;
    for (const QString &line : qAsConst(documented)) {
        if (line.startsWith(QLatin1String(".B")) && line.contains(QLatin1Char('-')))
            pageOptions += helpOptions(QStringLiteral("  ") + line.mid(line.indexOf(QLatin1Char('-'))));
    }
    for (const QString &option : options) {
        QVERIFY2(
            pageOptions.contains(option),
            qPrintable(
                QStringLiteral("%1 --help names %2, but dist/man/%3 has no entry for it").arg(program, option, page)));
    }
    for (const QString &option : qAsConst(pageOptions)) {
        QVERIFY2(
            options.contains(option),
            qPrintable(
                QStringLiteral("dist/man/%1 documents %2, which %3 --help does not name").arg(page, option, program)));
    }
}

QTEST_MAIN(TestManualPages)
#include "tst_manualpages.moc"
