// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FUZZAPPLICATION_H
#define FUZZAPPLICATION_H

#include "servermode.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <enet/enet.h>
#include <google/protobuf/stubs/logging.h>

#include <cstdio>

namespace FuzzApplication {

// Drops warnings and progress lines: a harness meets invalid input on nearly
// every run, and writing about it would cost more than handling it.
// Critical and fatal messages still reach the error console; the Protocol
// Buffers library's own complaints about messages that do not parse do not.
inline void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// The process's application object on the offscreen platform, with ENet
// ready, created on the first call and kept for the whole run.
inline void ensure(bool inServerMode)
{
    static QApplication *application = nullptr;
    if (application)
        return;
    serverMode = inServerMode;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (std::freopen("/dev/null", "w", stdout) == nullptr || enet_initialize() != 0)
        std::abort();
    qInstallMessageHandler(quietMessages);
    google::protobuf::SetLogHandler(nullptr);
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    application = new QApplication(argc, argv);
}

// Runs what the event loop would have run by now: posted events and
// deferred deletes, but no timers.
inline void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace FuzzApplication

#endif // FUZZAPPLICATION_H
