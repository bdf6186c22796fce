// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef SIGNALQUIT_H
#define SIGNALQUIT_H

#include <QObject>

// Ends the application's event loop on SIGINT and SIGTERM, so that a client
// stopped from the terminal or by the system winds down like one closed by
// the user: every destructor runs, the server hears the goodbye and the
// sound stops at once. The handler only writes a byte to a pipe; the quit
// itself happens in the event loop.
class SignalQuit : public QObject
{
    Q_OBJECT

public:
    explicit SignalQuit(QObject *parent = nullptr);
    ~SignalQuit() override;

    // Whether a signal came. One that comes while events are processed
    // before the event loop runs (as the audio self-test does) cannot end
    // that loop: the caller then does not start it.
    bool quitRequested() const;

private slots:
    void quitApplication();

private:
    static void handleSignal(int number);

    static int writeEnd;
    int readEnd = -1;
    bool requested = false;
};

#endif // SIGNALQUIT_H
