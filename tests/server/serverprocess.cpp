#include "serverprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>

ServerProcess::ServerProcess(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A runtime folder keeps the platform's complaint about a missing one
    // out of the error output that the tests compare.
    const QString runtime = QDir::temp().filePath(QStringLiteral("chompo-server-test-runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The server must get by without a display and without being told.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("CHOMPO_BIN_DIR") + QStringLiteral("/server"), arguments);
    process.waitForStarted();
}

ServerProcess::ServerProcess(const QString &arguments)
    : ServerProcess(arguments.split(QLatin1Char(' '), Qt::SkipEmptyParts))
{
}

ServerProcess::~ServerProcess()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

bool ServerProcess::isRunning() const
{
    return process.state() != QProcess::NotRunning;
}

void ServerProcess::poll(int timeout)
{
    if (isRunning())
        process.waitForReadyRead(timeout);
    output += process.readAllStandardOutput();
    errors += process.readAllStandardError();
}

bool ServerProcess::waitForLine(const QString &line, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        poll(10);
        if (outputLines().contains(line))
            return true;
        if (clock.elapsed() > timeout || !isRunning()) {
            poll();
            return outputLines().contains(line);
        }
    }
}

bool ServerProcess::waitForExit(int timeout)
{
    const bool finished = process.waitForFinished(timeout);
    poll();
    return finished;
}

QByteArray ServerProcess::standardOutput() const
{
    return output;
}

QStringList ServerProcess::outputLines() const
{
    return QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList ServerProcess::linesStartingWith(const QString &prefix) const
{
    QStringList lines;
    for (const QString &line : outputLines()) {
        if (line.startsWith(prefix))
            lines << line;
    }
    return lines;
}

QString ServerProcess::errorOutput() const
{
    return QString::fromLocal8Bit(errors);
}

int ServerProcess::exitCode() const
{
    return process.exitCode();
}
