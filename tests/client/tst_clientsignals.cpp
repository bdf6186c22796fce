// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/testsettings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The real client program, stopped by SIGINT or SIGTERM: it must wind down
// through its event loop and exit normally, not die of the signal.
class TestClientSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalEndsTheClientCleanly_data();
    void signalEndsTheClientCleanly();
};

void TestClientSignals::signalEndsTheClientCleanly_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("delay");

    // The audio self-test processes events for over a second before the
    // event loop runs.
    QTest::newRow("SIGTERM during the audio self-test") << int(SIGTERM) << 300;
    QTest::newRow("SIGTERM in the event loop") << int(SIGTERM) << 3000;
    QTest::newRow("SIGINT in the event loop") << int(SIGINT) << 3000;
}

void TestClientSignals::signalEndsTheClientCleanly()
{
    QFETCH(int, number);
    QFETCH(int, delay);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // Its connect dialog probes this machine only.
    QSettings settings(home.filePath(QStringLiteral("config/Kestrova/Chompo Client.conf")), QSettings::IniFormat);
    TestSettings::seedLoopbackDiscovery(settings);
    settings.sync();
    // The real plug-in lies beside the program; it must not reach a sound
    // system of the machine.
    environment.insert(QStringLiteral("PHONON_BACKEND"), QStringLiteral("phonon_gstreamer"));
    environment.insert(QStringLiteral("PHONON_GST_AUDIOSINK"), QStringLiteral("fake"));
    QProcess client;
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(qEnvironmentVariable("CHOMPO_BIN_DIR") + QStringLiteral("/client"), QStringList());
    QVERIFY2(client.waitForStarted(), qPrintable(client.errorString()));

    QTest::qWait(delay);
    QCOMPARE(client.state(), QProcess::Running);
    QCOMPARE(::kill(pid_t(client.processId()), number), 0);
    QVERIFY(client.waitForFinished(10000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestClientSignals)
#include "tst_clientsignals.moc"
