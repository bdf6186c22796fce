// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TERMINATIONSIGNALS_H
#define TERMINATIONSIGNALS_H

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into the Qt signal received() on the main thread.
// The handler only writes the signal's number into a socket pair, whose
// other end a socket notifier reads in the event loop. Each handler is
// used once: a second signal of the same kind takes its default action, so
// an impatient second Ctrl+C still ends the program. A first signal that
// comes once the instance is gone, while the program ends, is ignored, so
// that the program ends with its own status. One instance at a time.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the socket pair or the handlers could not be set up.
    bool isWatching() const;

signals:
    void received(int signalNumber);

private slots:
    void readSignal();

private:
    static void handle(int signalNumber);

    QSocketNotifier *notifier = nullptr;
};

#endif // TERMINATIONSIGNALS_H
