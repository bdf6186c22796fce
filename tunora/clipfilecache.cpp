#include "clipfilecache.h"

#include <QDir>
#include <QFile>
#include <QIODevice>

Q_GLOBAL_STATIC(ClipFileCache, sharedCache)

ClipFileCache *ClipFileCache::instance()
{
    return sharedCache();
}

ClipFileCache::ClipFileCache()
    : folder(QDir::tempPath() + QStringLiteral("/tunora-XXXXXX"))
{
}

QString ClipFileCache::pathFor(QIODevice *device)
{
    if (!device || !folder.isValid())
        return QString();
    const QString cached = paths.value(device);
    if (!cached.isEmpty())
        return cached;

    const QByteArray bytes = readAllOf(device);
    if (bytes.isEmpty())
        return QString();
    const QString path = folder.filePath(QStringLiteral("clip%1").arg(++written));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.remove();
        return QString();
    }
    paths.insert(device, path);
    // A later device at the same address must not get this file.
    connect(device, &QObject::destroyed, this, &ClipFileCache::forget);
    return path;
}

void ClipFileCache::forget(QObject *device)
{
    QFile::remove(paths.take(device));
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
