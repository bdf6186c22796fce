#ifndef MESSAGELOG_H
#define MESSAGELOG_H

#include <QStringList>
#include <QtGlobal>

// Collects the warnings (and worse) that go through the message handler
// while it exists; other messages pass on as before.
class MessageLog
{
public:
    MessageLog() : previous(qInstallMessageHandler(collect)) { current = this; }
    ~MessageLog()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    QStringList warnings() const { return collected; }

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtDebugMsg || type == QtInfoMsg)
            current->previous(type, context, text);
        else
            current->collected.append(text);
    }

    static inline MessageLog *current = nullptr;
    QtMessageHandler previous;
    QStringList collected;
};

#endif // MESSAGELOG_H
