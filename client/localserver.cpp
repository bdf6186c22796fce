// SPDX-License-Identifier: GPL-3.0-or-later
#include "localserver.h"

#include "childprocess.h"
#include "internetoutcome.h"
#include "programfolder.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QUdpSocket>

namespace {
const int StartWait = 5000;
const int ListenWait = 10000;
const int StopWait = 3000;
// Another program may take the free port before the server binds it.
const int PortAttempts = 3;
const QByteArray ReadyLine = QByteArrayLiteral("[Server] Waiting for clients");
const QByteArray StarterSecretOption = QByteArrayLiteral("--starter-secret-stdin");
const int SecretWords = 4;
const int MaxLineBytes = 4096;
const QByteArray HostFailure = QByteArrayLiteral("An error occurred while trying to create an ENet server host");

QString firstLine(const QByteArray &text)
{
    for (const QByteArray &line : text.split('\n')) {
        const QString trimmed = QString::fromLocal8Bit(line).trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QString();
}
}

LocalServer::LocalServer(QObject *parent)
    : QObject(parent)
{
}

LocalServer::~LocalServer()
{
    stop();
}

bool LocalServer::start(const GameOptions &options, QString *error)
{
    lastOptions = options;
    return startOn(0, error);
}

bool LocalServer::restart(QString *error)
{
    return startOn(lastPort, error);
}

bool LocalServer::startOn(quint16 preferred, QString *error)
{
    stop();
    const QString program = serverProgramPath();
    if (!QFileInfo(program).isExecutable()) {
        *error = tr("The server program %1 is missing.").arg(program);
        return false;
    }
    for (int attempt = 0; attempt < PortAttempts; ++attempt) {
        // The port asked for is tried first; a taken one gives way to a free one.
        switch (startOnce(attempt == 0 && preferred != 0 ? preferred : freePort(lastOptions.shared), error)) {
        case Outcome::Listening:
            lastPort = gamePort;
            return true;
        case Outcome::PortTaken:
            continue;
        case Outcome::Failed:
            return false;
        }
    }
    return false;
}

LocalServer::Outcome LocalServer::startOnce(quint16 candidate, QString *error)
{
    gamePort = candidate;
    process = new ChildProcess(this);
    process->start(serverProgramPath(),
                   lastOptions.serverArguments(gamePort) << QString::fromLatin1(StarterSecretOption));
    if (!process->waitForStarted(StartWait)) {
        *error = tr("The server program %1 could not be started: %2").arg(serverProgramPath(), process->errorString());
        stop();
        return Outcome::Failed;
    }
    quint32 words[SecretWords];
    QRandomGenerator::system()->fillRange(words);
    secret = QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
    process->write(secret + '\n');
    process->closeWriteChannel();

    QByteArray output;
    QDeadlineTimer deadline(ListenWait);
    while (!output.contains(ReadyLine)) {
        if (process->state() == QProcess::NotRunning || deadline.hasExpired()) {
            const QByteArray errors = process->readAllStandardError();
            const bool portTaken = errors.contains(HostFailure);
            QString reason = firstLine(errors);
            if (reason.isEmpty())
                reason = process->state() == QProcess::NotRunning
                    ? tr("It ended with exit code %1.").arg(process->exitCode())
                    : tr("It did not start a game within %1 seconds.").arg(ListenWait / 1000);
            *error = tr("The server program ended at once:\n%1").arg(reason);
            stop();
            return portTaken ? Outcome::PortTaken : Outcome::Failed;
        }
        process->waitForReadyRead(qMax<qint64>(1, qMin<qint64>(100, deadline.remainingTime())));
        output += process->readAllStandardOutput();
    }
    // Only the internet outcome is read from now on.
    ChildProcess *running = process;
    partLine.clear();
    readLines(output.mid(output.indexOf(ReadyLine) + ReadyLine.size()));
    connect(running, &QProcess::readyReadStandardOutput, this,
            [this, running] { readLines(running->readAllStandardOutput()); });
    connect(running, &QProcess::readyReadStandardError, running, [running] { running->readAllStandardError(); });
    return Outcome::Listening;
}

void LocalServer::stop()
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(StopWait)) {
            process->kill();
            process->waitForFinished(StopWait);
        }
    }
    delete process;
    process = nullptr;
    gamePort = 0;
    secret.clear();
}

bool LocalServer::isRunning() const
{
    return process && process->state() != QProcess::NotRunning;
}

quint16 LocalServer::port() const
{
    return gamePort;
}

qint64 LocalServer::processId() const
{
    return process ? process->processId() : 0;
}

QByteArray LocalServer::starterSecret() const
{
    return secret;
}

void LocalServer::readLines(const QByteArray &arrived)
{
    partLine += arrived;
    const int end = partLine.lastIndexOf('\n');
    if (end < 0) {
        // No line of the server's is that long: it is nothing to show.
        if (partLine.size() > MaxLineBytes)
            partLine.clear();
        return;
    }
    const QList<QByteArray> lines = partLine.left(end).split('\n');
    partLine.remove(0, end + 1);
    for (const QByteArray &line : lines) {
        const QString text = internetOutcomeText(line);
        if (!text.isEmpty())
            emit internetOutcome(text);
    }
}

quint16 LocalServer::freePort(bool shared)
{
    QUdpSocket socket;
    socket.bind(shared ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(QHostAddress::LocalHost), 0);
    return socket.localPort();
}
