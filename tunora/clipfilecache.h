#ifndef CLIPFILECACHE_H
#define CLIPFILECACHE_H

#include <QHash>
#include <QObject>
#include <QTemporaryDir>

class QIODevice;

// Phonon's back ends play a clip from a file path, not from a QIODevice.
// This writes each device's bytes once into a private temporary folder and
// hands out the file's path; the file goes when its device does.
class ClipFileCache : public QObject
{
    Q_OBJECT

public:
    // The one cache of the plug-in, shared by all its players.
    static ClipFileCache *instance();

    ClipFileCache();

    // The file holding the device's bytes, or an empty string when the
    // device is null, unreadable or empty or the file cannot be written.
    QString pathFor(QIODevice *device);

private slots:
    void forget(QObject *device);

private:
    static QByteArray readAllOf(QIODevice *device);

    QTemporaryDir folder;
    QHash<QObject *, QString> paths;
    int written = 0;
};

#endif // CLIPFILECACHE_H
