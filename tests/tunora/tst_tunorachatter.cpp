// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/fixtures/testsettings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The real client beside the real plug-in on the VLC back end with no sound
// server to reach, which makes VLC report failures many times a second at
// every clip: none of that reaches the terminal unless the back end's log
// is asked for.
class TestTunoraChatter : public QObject
{
    Q_OBJECT

private slots:
    void backEndLogOnlyWhenAsked_data();
    void backEndLogOnlyWhenAsked();
};

void TestTunoraChatter::backEndLogOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("chatter");

    QTest::newRow("normal use") << QString() << false;
    QTest::newRow("back-end log asked for") << QStringLiteral("tunora.backend.debug=true") << true;
}

void TestTunoraChatter::backEndLogOnlyWhenAsked()
{
    QFETCH(QString, rules);
    QFETCH(bool, chatter);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("run")));
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // Its connect dialog probes this machine only.
    QSettings settings(home.filePath(QStringLiteral("config/Kestrova/Chompo Client.conf")), QSettings::IniFormat);
    TestSettings::seedLoopbackDiscovery(settings);
    settings.sync();
    // A runtime folder without a sound server in it.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("PHONON_BACKEND"), QStringLiteral("phonon_vlc"));
    environment.remove(QStringLiteral("VLC_VERBOSE"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!rules.isEmpty())
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
    QProcess client;
    client.setProcessEnvironment(environment);
    client.start(qEnvironmentVariable("CHOMPO_BIN_DIR") + QStringLiteral("/client"), QStringList());
    QVERIFY2(client.waitForStarted(), qPrintable(client.errorString()));
    // The self-test plays a clip within its first seconds; the chatter
    // comes with it.
    const char *const chatterLine = "audio output error";
    QByteArray written;
    QElapsedTimer waiting;
    waiting.start();
    while (!written.contains(chatterLine) && waiting.elapsed() < 8000) {
        client.waitForReadyRead(100);
        written += client.readAllStandardError();
    }
    client.terminate();
    QVERIFY(client.waitForFinished(10000));
    QCOMPARE(client.exitCode(), 0);

    written += client.readAllStandardError();
    QVERIFY2(written.contains(chatterLine) == chatter, written.constData());
}

QTEST_GUILESS_MAIN(TestTunoraChatter)
#include "tst_tunorachatter.moc"
