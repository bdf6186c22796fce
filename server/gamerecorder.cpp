// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamerecorder.h"

#include "console.h"
#include "net/recordingfile.h"

#include <QDateTime>
#include <QDir>

#include <csignal>

GameRecorder::GameRecorder(const QString &folder, QObject *parent)
    : QObject(parent)
    , directory(folder)
{
}

void GameRecorder::start(const ProtoBuf::RecordingHeader &header)
{
    const QString name = QStringLiteral("%1-%2.chompo")
                             .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")))
                             .arg(header.port());
    file.setFileName(QDir(directory).filePath(name));
    // Under a file size limit (ulimit -f, LimitFSIZE=) the write past it
    // would end the whole program; ignored, it fails like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // Unbuffered: every record reaches the system as it is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        fail(QStringLiteral("cannot create %1: %2").arg(file.fileName(), file.errorString()));
        return;
    }
    recording = true;
    // Named before the first write, which may already fail and say so.
    printLine(QStringLiteral("[Server] Recording to: %1").arg(file.fileName()));
    write(RecordingFile::Magic + RecordingFile::encodeRecord(header));
}

QString GameRecorder::fileName() const
{
    return file.fileName();
}

void GameRecorder::recordTick(quint64 tick)
{
    ProtoBuf::RecordedEvent event;
    event.set_tick(tick);
    write(event);
}

void GameRecorder::recordInput(int seat, const QByteArray &update)
{
    ProtoBuf::RecordedEvent event;
    event.mutable_input()->set_seat(static_cast<quint32>(seat));
    event.mutable_input()->set_client_update(update.constData(), static_cast<size_t>(update.size()));
    write(event);
}

void GameRecorder::recordBot(int seat)
{
    ProtoBuf::RecordedEvent event;
    event.set_bot_seat(static_cast<quint32>(seat));
    write(event);
}

void GameRecorder::recordPlayerBack(int seat)
{
    ProtoBuf::RecordedEvent event;
    event.set_player_seat(static_cast<quint32>(seat));
    write(event);
}

void GameRecorder::recordPlayBegins()
{
    ProtoBuf::RecordedEvent event;
    event.set_play_begins(true);
    write(event);
}

void GameRecorder::recordRoundOver()
{
    ProtoBuf::RecordedEvent event;
    event.set_round_over(true);
    write(event);
}

void GameRecorder::recordUpdate(const QByteArray &update)
{
    ProtoBuf::RecordedEvent event;
    event.set_map_update(update.constData(), static_cast<size_t>(update.size()));
    write(event);
}

void GameRecorder::write(const ProtoBuf::RecordedEvent &event)
{
    write(RecordingFile::encodeRecord(event));
}

void GameRecorder::write(const QByteArray &record)
{
    if (!recording)
        return;
    // A write that stops short is followed by one for the rest, which fails
    // with the reason: a full disk, a size limit.
    for (qint64 written = 0; written < record.size();) {
        const qint64 count = file.write(record.constData() + written, record.size() - written);
        if (count <= 0) {
            fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
            return;
        }
        written += count;
    }
}

void GameRecorder::fail(const QString &what)
{
    qWarning("[Record] Recording stopped, %s", qPrintable(what));
    recording = false;
    file.close();
}
