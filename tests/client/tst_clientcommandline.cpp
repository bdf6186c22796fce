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
    void runWithoutDisplay(QProcess &client, const QStringList &arguments);

    QTemporaryDir home;
};

void TestClientCommandLine::runWithoutDisplay(QProcess &client, const QStringList &arguments)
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
        "  -h, --help               Displays this help.\n"
        "  -v, --version            Displays version information.\n"
        "\n"
        "Arguments:\n"
        "  file                     A recorded game to play, as with --replay.\n";
    const QByteArray version = "Chompo Client " CHOMPO_VERSION "\n";

    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("--help") << QStringList{"--help"} << help;
    QTest::newRow("-h") << QStringList{"-h"} << help;
    QTest::newRow("help beside a recording") << QStringList{"--replay", "game.chompo", "--help"} << help;
    QTest::newRow("--version") << QStringList{"--version"} << version;
    QTest::newRow("-v") << QStringList{"-v"} << version;
}

void TestClientCommandLine::answersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, output);
    QProcess client;
    runWithoutDisplay(client, arguments);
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
