// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef RECORDINGINPUT_H
#define RECORDINGINPUT_H

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace RecordingInput {

// The input as a recording file, since both programs read recordings from
// a path: one file in a private folder, written anew for every input.
inline QString write(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input.chompo"));
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
    return path;
}

} // namespace RecordingInput

#endif // RECORDINGINPUT_H
