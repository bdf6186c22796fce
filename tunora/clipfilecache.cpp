// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipfilecache.h"

#include <QCoreApplication>
#include <QIODevice>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

Q_GLOBAL_STATIC(ClipFileCache, sharedCache)

namespace {

QString pathOf(int file)
{
    return QStringLiteral("/proc/%1/fd/%2").arg(QCoreApplication::applicationPid()).arg(file);
}

bool writeAll(int file, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(file, data, size_t(left));
        if (written < 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

ClipFileCache *ClipFileCache::instance()
{
    return sharedCache();
}

ClipFileCache::~ClipFileCache()
{
    for (const int file : qAsConst(files))
        ::close(file);
}

QString ClipFileCache::pathFor(QIODevice *device)
{
    if (!device)
        return QString();
    const int cached = files.value(device, -1);
    if (cached >= 0)
        return pathOf(cached);

    const QByteArray bytes = readAllOf(device);
    if (bytes.isEmpty())
        return QString();
    const int file = memoryFileOf(bytes);
    if (file < 0)
        return QString();
    files.insert(device, file);
    follow(device);
    return pathOf(file);
}

ClipPcm ClipFileCache::pcmFor(QIODevice *device)
{
    if (!device)
        return ClipPcm();
    const auto cached = decoded.constFind(device);
    if (cached != decoded.constEnd())
        return *cached;
    const ClipPcm clip = decodeClip(readAllOf(device));
    if (!clip.isValid())
        return clip;
    decoded.insert(device, clip);
    follow(device);
    return clip;
}

void ClipFileCache::follow(QIODevice *device)
{
    // A later device at the same address must not get this one's clip.
    connect(device, &QObject::destroyed, this, &ClipFileCache::forget, Qt::UniqueConnection);
}

void ClipFileCache::forget(QObject *device)
{
    decoded.remove(device);
    if (files.contains(device))
        ::close(files.take(device));
}

int ClipFileCache::memoryFileOf(const QByteArray &bytes)
{
    const int file = memfd_create("tunora-clip", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (file < 0)
        return -1;
    // Sealed, the clip a back end opens is the clip that was written.
    if (!writeAll(file, bytes)
        || fcntl(file, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) < 0) {
        ::close(file);
        return -1;
    }
    return file;
}

QByteArray ClipFileCache::readAllOf(QIODevice *device)
{
    const bool wasOpen = device->isOpen();
    if (!wasOpen && !device->open(QIODevice::ReadOnly))
        return QByteArray();
    if (!device->isReadable())
        return QByteArray();
    // The whole clip, whatever the device's user has read of it, and its
    // position left as it was; a sequential device gives what is left.
    const qint64 position = device->pos();
    if (!device->isSequential())
        device->seek(0);
    const QByteArray bytes = device->readAll();
    if (!wasOpen)
        device->close();
    else if (!device->isSequential())
        device->seek(position);
    return bytes;
}
