// The client program started by a suite.
#include "fixtures/testsettings.h"

#include <QProcess>
#include <QtTest>

void TestPrograms::initTestCase()
{
    QSettings settings(home.filePath(QStringLiteral("Kestrova/Chompo Client.conf")), QSettings::IniFormat);
    TestSettings::seedLoopbackDiscovery(settings);
}

void TestPrograms::withSeededSettings()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    client.setProcessEnvironment(environment);
    const QString program =
        QDir(QString::fromLocal8Bit(qgetenv("CHOMPO_BIN_DIR"))).filePath(QStringLiteral("client"));
    client.start(program, {});
}

void TestPrograms::withAFreshHome()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    client.setProcessEnvironment(environment);
    client.start(qEnvironmentVariable("CHOMPO_BIN_DIR") + QStringLiteral("/client"), QStringList());
}

void TestPrograms::detachedFromAFolder()
{
    QProcess::startDetached(folder + QStringLiteral("/client"), {});
}

void TestPrograms::help()
{
    // The program's help opens no window.
    process.start(qEnvironmentVariable("CHOMPO_BIN_DIR") + QLatin1Char('/') + program, {QStringLiteral("--help")});
}
