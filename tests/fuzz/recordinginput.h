// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RECORDINGINPUT_H
#define RECORDINGINPUT_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace RecordingInput {

// A private folder in memory where the system has one: a file written and
// truncated for every input costs a disk's file system more than reading it.
inline QString folderTemplate()
{
    const QString memory = QStringLiteral("/dev/shm");
    const QString parent = QFileInfo(memory).isDir() && QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
    return parent + QStringLiteral("/chompo-fuzz-XXXXXX");
}

// The input as a recording file, since both programs read recordings from
// a path: one file in a private folder, written anew for every input.
inline QString write(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder(folderTemplate());
    const QString path = folder.filePath(QStringLiteral("input.chompo"));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
    return path;
}

} // namespace RecordingInput

#endif // RECORDINGINPUT_H
