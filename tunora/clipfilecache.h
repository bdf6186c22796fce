// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef CLIPFILECACHE_H
#define CLIPFILECACHE_H

#include "clipdecoder.h"

#include <QHash>
#include <QObject>

class QIODevice;

// Phonon's back ends play a clip from a file path, not from a QIODevice.
// This copies each device's bytes once into an anonymous memory file, sealed
// against change, and hands out the path under which this process opens it.
// Nothing reaches the disk: the file goes when its device does, and at the
// latest with the process, however that ends. For loops it also keeps each
// device's clip decoded, until the device goes.
class ClipFileCache : public QObject
{
    Q_OBJECT

public:
    // The one cache of the plug-in, shared by all its players.
    static ClipFileCache *instance();

    ~ClipFileCache() override;

    // The path of the memory file holding the device's bytes, or an empty
    // string when the device is null, unreadable or empty or the file cannot
    // be made.
    QString pathFor(QIODevice *device);
    // The device's Ogg Vorbis clip decoded, or an invalid ClipPcm when the
    // device is null or holds no clip that decodes.
    ClipPcm pcmFor(QIODevice *device);

private slots:
    void forget(QObject *device);

private:
    static QByteArray readAllOf(QIODevice *device);
    static int memoryFileOf(const QByteArray &bytes);

    void follow(QIODevice *device);

    QHash<QObject *, int> files;
    QHash<QObject *, ClipPcm> decoded;
};

#endif // CLIPFILECACHE_H
