// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RECORDINGFILE_H
#define RECORDINGFILE_H

#include "recording.pb.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace RecordingFile {

// The first bytes of every recording; the header record follows.
extern const QByteArray Magic;
constexpr quint32 FormatVersion = 1;

// One record as it is stored: its length as a varint, then its bytes.
QByteArray encodeRecord(const google::protobuf::MessageLite &message);

} // namespace RecordingFile

// Reads a recording record by record. A file cut in the middle of a record
// reads up to its last whole record. Only the record at hand is held in
// memory, however long the file.
class RecordingReader
{
public:
    enum class Result {
        Record,
        End,
        Cut,
        Damaged
    };

    // False, with error() saying why, when the file cannot be read or does
    // not start like a recording of a version this program knows.
    bool open(const QString &path);
    QString error() const;
    const ProtoBuf::RecordingHeader &header() const;

    // The next event: Record when event holds one, End after the last whole
    // record, Cut when the bytes stop inside a record, Damaged when a
    // record does not parse.
    Result next(ProtoBuf::RecordedEvent *event);
    // The bytes read from the file so far.
    qint64 bytesRead() const;

private:
    // Record, or End when the file ends before the record's first byte.
    Result readRecord();
    // Up to count bytes into the record buffer; fewer only where the file ends.
    bool readBytes(int count);

    QFile file;
    QByteArray record;
    qint64 consumed = 0;
    // Record while the file reads on; else what stopped it.
    Result stopped = Result::Record;
    QString reason;
    ProtoBuf::RecordingHeader recordingHeader;
};

#endif // RECORDINGFILE_H
