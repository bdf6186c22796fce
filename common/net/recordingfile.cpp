// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/recordingfile.h"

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
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    if (!readBytes(RecordingFile::Magic.size()) || record != RecordingFile::Magic) {
        reason = QStringLiteral("%1 is not a Chompo recording").arg(path);
        return false;
    }
    if (readRecord() != Result::Record || !recordingHeader.ParseFromArray(record.constData(), record.size())) {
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
    // The file is read no further than its first faulty record, which every
    // later call reports again.
    if (stopped != Result::Record)
        return stopped;
    stopped = readRecord();
    if (stopped == Result::Record && !event->ParseFromArray(record.constData(), record.size()))
        stopped = Result::Damaged;
    return stopped;
}

qint64 RecordingReader::bytesRead() const
{
    return consumed;
}

RecordingReader::Result RecordingReader::readRecord()
{
    quint32 length = 0;
    for (int shift = 0;; shift += VarintBits) {
        if (shift > 28)
            return Result::Damaged;
        char byte = 0;
        if (!file.getChar(&byte))
            return shift == 0 ? Result::End : Result::Cut;
        ++consumed;
        length |= static_cast<quint32>(static_cast<quint8>(byte) & (VarintMore - 1)) << shift;
        if (!(static_cast<quint8>(byte) & VarintMore))
            break;
    }
    if (length > MaxRecordLength)
        return Result::Damaged;
    return readBytes(static_cast<int>(length)) ? Result::Record : Result::Cut;
}

bool RecordingReader::readBytes(int count)
{
    record.resize(count);
    int got = 0;
    // A pipe hands its bytes over in pieces.
    while (got < count) {
        const qint64 piece = file.read(record.data() + got, count - got);
        if (piece <= 0)
            break;
        got += static_cast<int>(piece);
    }
    consumed += got;
    record.resize(got);
    return got == count;
}
