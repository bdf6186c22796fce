// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"
#include "audio/audioplayer.h"
#include "programfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

// Where the client looks for its plug-in and its server: beside itself in
// the build tree, in the private folder when installed.
class TestProgramFolder : public QObject
{
    Q_OBJECT

private slots:
    void besideTheExecutable_data();
    void besideTheExecutable();
    void installedLayout();

private:
    static QString executableFolder() { return QCoreApplication::applicationDirPath(); }
};

void TestProgramFolder::besideTheExecutable_data()
{
    QTest::addColumn<QString>("privateFolderKind");
    QTest::addColumn<bool>("usesPrivateFolder");
    QTest::newRow("build tree") << QString() << false;
    QTest::newRow("installed") << QStringLiteral("folder") << true;
    QTest::newRow("a file in its place") << QStringLiteral("file") << false;
}

void TestProgramFolder::besideTheExecutable()
{
    if (qEnvironmentVariableIsSet("CHOMPO_INSTALLED_PROGRAM_FOLDER"))
        QSKIP("Run on an installed tree: its private folder is not ours to change.");
    QFETCH(QString, privateFolderKind);
    QFETCH(bool, usesPrivateFolder);

    const QString privateFolder
        = QDir::cleanPath(QDir(executableFolder()).filePath(QStringLiteral(CHOMPO_PRIVATE_FOLDER)));
    QDir().rmpath(privateFolder);
    QFile::remove(privateFolder);
    if (privateFolderKind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(privateFolder));
    } else if (privateFolderKind == QLatin1String("file")) {
        QVERIFY(QDir().mkpath(QFileInfo(privateFolder).path()));
        QFile file(privateFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const QString expected = usesPrivateFolder ? privateFolder : executableFolder();
    const QString folder = programFolder();
    const QString server = serverProgramPath();
    QFile::remove(privateFolder);
    QDir().rmdir(privateFolder);
    QCOMPARE(folder, expected);
    QCOMPARE(server, expected + QStringLiteral("/server"));
}

void TestProgramFolder::installedLayout()
{
    // Set by the install checks, which run a copy of this suite from the
    // installed programs' folder.
    const QString installed = qEnvironmentVariable("CHOMPO_INSTALLED_PROGRAM_FOLDER");
    if (installed.isEmpty())
        QSKIP("Not run from an installed tree.");
    QCOMPARE(programFolder(), QDir(installed).canonicalPath());

    // The client's own way to its plug-in finds it.
    AudioManager::setPluginFolder(programFolder());
    const QByteArray playerClass = AudioManager::instance()->audioPlayer()->metaObject()->className();
    QVERIFY2(playerClass != "NoopAudioPlayer", "no audio plug-in in the program folder");

    QProcess server;
    server.start(serverProgramPath(), {QStringLiteral("--help")});
    QVERIFY2(server.waitForFinished(10000), qPrintable(serverProgramPath()));
    QVERIFY(server.readAllStandardOutput().trimmed().startsWith("Usage: chompo-server [OPTION]"));
}

QTEST_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
