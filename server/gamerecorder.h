// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GAMERECORDER_H
#define GAMERECORDER_H

#include "recording.pb.h"

#include <QFile>
#include <QObject>

// Writes one game as it is played to a new file in a directory: the
// header, then every event as the server handles it, each flushed at once
// so that a crash loses at most the tick in progress. A disk error is
// reported once and ends the recording; the game goes on.
class GameRecorder : public QObject
{
    Q_OBJECT

public:
    explicit GameRecorder(const QString &directory, QObject *parent = nullptr);

    // Creates <UTC date-time>-<port>.chompo, names it on standard output and
    // writes the header.
    void start(const ProtoBuf::RecordingHeader &header);
    // The file being written; empty before start or after a failure to create it.
    QString fileName() const;

public slots:
    void recordTick(quint64 tick);
    void recordInput(int seat, const QByteArray &update);
    void recordBot(int seat);
    void recordPlayerBack(int seat);
    void recordPlayBegins();
    void recordRoundOver();
    void recordUpdate(const QByteArray &update);

private:
    void write(const QByteArray &record);
    void write(const ProtoBuf::RecordedEvent &event);
    void fail(const QString &what);

    QString directory;
    QFile file;
    bool recording = false;
};

#endif // GAMERECORDER_H
