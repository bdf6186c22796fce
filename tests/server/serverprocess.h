#ifndef SERVERPROCESS_H
#define SERVERPROCESS_H

#include <QProcess>
#include <QStringList>

// The real server binary from CHOMPO_BIN_DIR, with its output collected line
// by line. Polling never blocks for long, so a test can serve its ENet
// client in between.
class ServerProcess
{
public:
    explicit ServerProcess(const QStringList &arguments);
    // Arguments separated by single spaces.
    explicit ServerProcess(const QString &arguments);
    ~ServerProcess();

    bool isRunning() const;
    // Reads what the server wrote so far, waiting at most timeout ms for more.
    void poll(int timeout = 0);
    // Polls until the line has been written or timeout ms have passed.
    bool waitForLine(const QString &line, int timeout);
    bool waitForExit(int timeout);

    // Everything written to standard output so far, as written.
    QByteArray standardOutput() const;
    QStringList outputLines() const;
    // Progress lines with the given prefix, in the order written.
    QStringList linesStartingWith(const QString &prefix) const;
    QString errorOutput() const;
    int exitCode() const;

private:
    QProcess process;
    QByteArray output;
    QByteArray errors;
};

#endif // SERVERPROCESS_H
