// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/testsettings.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The client's answers on the command line: the help and the version need
// no display, so they come on a machine without one as well.
class TestClientCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void toolkitOptionsAskForNoHelp();

private:
    // Runs the client where no window system can be reached. Should it get
    // as far as a connect dialog, that looks for games on this machine only.
    // The system's language is English, or the one given for LANGUAGE.
    void runWithoutDisplay(QProcess &client, const QStringList &arguments, const QString &language = QString());

    QTemporaryDir home;
};

void TestClientCommandLine::runWithoutDisplay(QProcess &client, const QStringList &arguments, const QString &language)
{
    QVERIFY(home.isValid());
    QSettings settings(home.filePath(QStringLiteral("config/Kestrova/Chompo Client.conf")), QSettings::IniFormat);
    TestSettings::seedLoopbackDiscovery(settings);
    settings.sync();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    if (language.isEmpty())
        environment.remove(QStringLiteral("LANGUAGE"));
    else
        environment.insert(QStringLiteral("LANGUAGE"), language);
    client.setProcessEnvironment(environment);
    client.start(qEnvironmentVariable("CHOMPO_BIN_DIR") + QStringLiteral("/client"), arguments);
}

void TestClientCommandLine::answersWithoutADisplay_data()
{
    // PROGRAM stands for the path the client was started by.
    const QByteArray help = "Usage: PROGRAM [options] [file]\n"
                            "\n"
                            "Options:\n"
                            "  --server <address:port>  Open the connect dialog, offering <address:port>.\n"
                            "  --replay <file>          Play the recorded game <file>.\n"
                            "  --language <code>        Show the game in the language <code> (de, en, es,\n"
                            "                           fr) instead of the system's.\n"
                            "  -h, --help               Displays this help.\n"
                            "  -v, --version            Displays version information.\n"
                            "\n"
                            "Arguments:\n"
                            "  file                     A recorded game to play, as with --replay.\n";
    const QByteArray germanHelp = "Aufruf: PROGRAM [Optionen] [Datei]\n"
                                  "\n"
                                  "Optionen:\n"
                                  "  --server <Adresse:Port>  Den Verbindungsdialog mit <Adresse:Port> öffnen.\n"
                                  "  --replay <Datei>         Die aufgezeichnete Partie <Datei> abspielen.\n"
                                  "  --language <Code>        Das Spiel in der Sprache <Code> (de, en, es, fr)\n"
                                  "                           statt in der des Systems zeigen.\n"
                                  "  -h, --help               Zeigt diese Hilfe an.\n"
                                  "  -v, --version            Zeigt Versionsinformation an.\n"
                                  "\n"
                                  "Argumente:\n"
                                  "  Datei                    Eine aufgezeichnete Partie zum Abspielen, wie mit\n"
                                  "                           --replay.\n";
    const QByteArray version = "Chompo Client " CHOMPO_VERSION "\n";

    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("language");
    QTest::newRow("--help") << QStringList{"--help"} << help << QString();
    QTest::newRow("-h") << QStringList{"-h"} << help << QString();
    QTest::newRow("help beside a recording") << QStringList{"--replay", "game.chompo", "--help"} << help << QString();
    QTest::newRow("German help") << QStringList{"--language", "de", "--help"} << germanHelp << QString();
    QTest::newRow("German system") << QStringList{"--help"} << germanHelp << QStringLiteral("de_AT:fr");
    QTest::newRow("English before German") << QStringList{"--help"} << help << QStringLiteral("en_GB:de");
    QTest::newRow("English asked for") << QStringList{"--language", "en", "--help"} << help << QStringLiteral("de");
    QTest::newRow("--version") << QStringList{"--version"} << version << QString();
    QTest::newRow("-v") << QStringList{"-v"} << version << QString();
}

void TestClientCommandLine::answersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, output);
    QFETCH(QString, language);
    QProcess client;
    runWithoutDisplay(client, arguments, language);
    QVERIFY(client.waitForFinished(10000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
    QCOMPARE(client.readAllStandardOutput(), QByteArray(output).replace("PROGRAM", client.program().toLocal8Bit()));
}

// The toolkit's own options are still among the arguments when the help
// request is looked for: -stylesheet holds an h, --server takes -h as its
// value. Neither is a help request, so the client goes on to open its
// window, which fails here before anything else happens.
void TestClientCommandLine::toolkitOptionsAskForNoHelp()
{
    for (const QStringList &arguments : {QStringList{"-stylesheet", "none.qss"}, QStringList{"--server", "-h"}}) {
        QProcess client;
        runWithoutDisplay(client, arguments);
        QVERIFY(client.waitForFinished(10000));
        QVERIFY2(client.exitStatus() == QProcess::CrashExit || client.exitCode() != 0, qPrintable(arguments.join(' ')));
        QCOMPARE(client.readAllStandardOutput(), QByteArray());
    }
}

QTEST_GUILESS_MAIN(TestClientCommandLine)
#include "tst_clientcommandline.moc"
