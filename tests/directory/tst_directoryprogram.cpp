// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures/freeport.h"

#include <QProcess>
#include <QUdpSocket>
#include <QtTest>

#include <csignal>

// The chompo-directory program as an operator starts it: its options, its
// errors, and its end on a termination signal.
class TestDirectoryProgram : public QObject
{
    Q_OBJECT

private slots:
    void answersHelpAndVersion_data();
    void answersHelpAndVersion();
    void refusesBadOptions_data();
    void refusesBadOptions();
    void refusesATakenPort();
    void printsItsCountersWhenTerminated();

private:
    static QString program();
};

QString TestDirectoryProgram::program()
{
    return qEnvironmentVariable("CHOMPO_BIN_DIR") + QStringLiteral("/chompo-directory");
}

void TestDirectoryProgram::answersHelpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QStringLiteral("Default: 7323.");
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << QStringLiteral("--bind <address>");
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")}
                               << QStringLiteral("Chompo Directory " CHOMPO_VERSION "\n");
    QTest::newRow("--version after a port") << QStringList{QStringLiteral("--port=1"), QStringLiteral("-v")}
                                            << QStringLiteral("Chompo Directory " CHOMPO_VERSION "\n");
}

void TestDirectoryProgram::answersHelpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    QProcess process;
    process.start(program(), arguments);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    QVERIFY2(output.contains(expected), qPrintable(output));
}

void TestDirectoryProgram::refusesBadOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("port 0") << QStringList{QStringLiteral("--port"), QStringLiteral("0")}
                            << QStringLiteral("invalid port '0'");
    QTest::newRow("port 65536") << QStringList{QStringLiteral("-p"), QStringLiteral("65536")}
                                << QStringLiteral("invalid port '65536'");
    QTest::newRow("port no number") << QStringList{QStringLiteral("--port=seven")}
                                    << QStringLiteral("invalid port 'seven'");
    QTest::newRow("port without value") << QStringList{QStringLiteral("--port")}
                                        << QStringLiteral("Missing value after '--port'");
    QTest::newRow("bind no address") << QStringList{QStringLiteral("--bind"), QStringLiteral("localhost")}
                                     << QStringLiteral("invalid bind address 'localhost'");
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--announce")}
                                    << QStringLiteral("Unknown option 'announce'");
    QTest::newRow("plain argument") << QStringList{QStringLiteral("7323")}
                                    << QStringLiteral("unexpected argument '7323'");
}

void TestDirectoryProgram::refusesBadOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);

    QProcess process;
    process.start(program(), arguments);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(errors.startsWith(QStringLiteral("chompo-directory: ") + error), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("--help")), qPrintable(errors));
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

void TestDirectoryProgram::refusesATakenPort()
{
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QProcess process;
    process.start(program(),
                  {QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                   QString::number(holder.localPort())});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(errors.startsWith(
                 QStringLiteral("chompo-directory: cannot listen on 127.0.0.1 port %1: ").arg(holder.localPort())),
             qPrintable(errors));
}

void TestDirectoryProgram::printsItsCountersWhenTerminated()
{
    // The system may hand the free port to another program before the
    // directory binds it; then the directory says so and it is tried again.
    QProcess process;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const quint16 port = freeUdpPort();
        process.start(
            program(),
            {QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(port)});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY(process.canReadLine() || process.state() == QProcess::NotRunning);
        if (process.state() == QProcess::Running)
            break;
    }
    QCOMPARE(process.readLine(),
             QByteArray("[Directory] Listening on 127.0.0.1 port ") + process.arguments().last().toLatin1() + '\n');

    QUdpSocket junk;
    junk.writeDatagram(QByteArray("junk"), QHostAddress::LocalHost, process.arguments().last().toUShort());
    QTest::qWait(200);
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString counters = QString::fromLocal8Bit(process.readAll());
    QVERIFY2(counters.startsWith(QStringLiteral("[Directory] 0 games listed; packets received 1;")),
             qPrintable(counters));
    QVERIFY2(counters.contains(QStringLiteral("unparsable 1,")), qPrintable(counters));
}

QTEST_GUILESS_MAIN(TestDirectoryProgram)
#include "tst_directoryprogram.moc"
