#include "gamerecorder.h"

#include "net/recordingfile.h"

#include <QDateTime>
#include <QDir>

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
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(QStringLiteral("cannot create %1: %2").arg(file.fileName(), file.errorString()));
        return;
    }
    recording = true;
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
    if (file.write(record) != record.size() || !file.flush())
        fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

void GameRecorder::fail(const QString &what)
{
    qWarning("[Record] Recording stopped, %s", qPrintable(what));
    recording = false;
    file.close();
}
