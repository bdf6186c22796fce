#include "net/recordingfile.h"

#include <QFile>

namespace {

constexpr int VarintBits = 7;
constexpr quint8 VarintMore = 0x80;
// A record never comes near this; a longer length is a damaged file.
constexpr quint32 MaxRecordLength = 1 << 20;

} // namespace

const QByteArray RecordingFile::Magic = QByteArrayLiteral("CHOMPREC");

QByteArray RecordingFile::encodeRecord(const google::protobuf::MessageLite &message)
{
    const std::string body = message.SerializeAsString();
    QByteArray record;
    quint32 length = static_cast<quint32>(body.size());
    while (length >= VarintMore) {
        record += static_cast<char>((length & (VarintMore - 1)) | VarintMore);
        length >>= VarintBits;
    }
    record += static_cast<char>(length);
    record.append(body.data(), static_cast<int>(body.size()));
    return record;
}

bool RecordingReader::open(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    if (!bytes.startsWith(RecordingFile::Magic)) {
        reason = QStringLiteral("%1 is not a Chompo recording").arg(path);
        return false;
    }
    offset = RecordingFile::Magic.size();
    QByteArray record;
    if (!readRecord(&record) || !recordingHeader.ParseFromArray(record.constData(), record.size())) {
        reason = QStringLiteral("%1: the recording's header is damaged").arg(path);
        return false;
    }
    if (recordingHeader.format_version() != RecordingFile::FormatVersion) {
        reason = QStringLiteral("%1: recording format %2 is not known to this program (it reads format %3)")
                     .arg(path)
                     .arg(recordingHeader.format_version())
                     .arg(RecordingFile::FormatVersion);
        return false;
    }
    return true;
}

QString RecordingReader::error() const
{
    return reason;
}

const ProtoBuf::RecordingHeader &RecordingReader::header() const
{
    return recordingHeader;
}

RecordingReader::Result RecordingReader::next(ProtoBuf::RecordedEvent *event)
{
    if (offset >= bytes.size())
        return Result::End;
    QByteArray record;
    if (!readRecord(&record))
        return cut ? Result::Cut : Result::Damaged;
    if (!event->ParseFromArray(record.constData(), record.size()))
        return Result::Damaged;
    return Result::Record;
}

bool RecordingReader::readRecord(QByteArray *record)
{
    quint32 length = 0;
    int shift = 0;
    int at = offset;
    for (;;) {
        if (at >= bytes.size()) {
            cut = true;
            return false;
        }
        const quint8 byte = static_cast<quint8>(bytes.at(at++));
        length |= static_cast<quint32>(byte & (VarintMore - 1)) << shift;
        if (!(byte & VarintMore))
            break;
        shift += VarintBits;
        if (shift > 28)
            return false;
    }
    if (length > MaxRecordLength)
        return false;
    if (static_cast<qint64>(at) + length > bytes.size()) {
        cut = true;
        return false;
    }
    *record = bytes.mid(at, static_cast<int>(length));
    offset = at + static_cast<int>(length);
    return true;
}
