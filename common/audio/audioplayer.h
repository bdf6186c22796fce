// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef AUDIOPLAYER_H
#define AUDIOPLAYER_H

#include <QObject>

class QIODevice;

// The interface every sound player implements, the built-in silent ones as
// well as those of an audio plug-in. The plug-in compiles this header into
// its own library (moc included), so the class must stay header-only and its
// slot order must not change: host and plug-in share the signal indices.
class AudioPlayer : public QObject
{
    Q_OBJECT

public:
    explicit AudioPlayer(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    ~AudioPlayer() override = default;

signals:
    void finished();
    void prefinishMarkReached(qint32 mark);

public slots:
    virtual bool isWorking() = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() = 0;
    virtual void play() = 0;
    virtual bool isPlaying() = 0;
    virtual void pause() = 0;
    virtual bool isPaused() = 0;
    virtual void stop() = 0;
    virtual bool isStopped() = 0;
    // Drops the current source and the queue.
    virtual void clear() = 0;
    virtual void clearQueue() = 0;
    // prefinishMarkReached() fires this many ms before the source ends.
    virtual void setPrefinishMark(qint32 msecToEnd) = 0;
    virtual void seek(qint64 time) = 0;
    virtual void setWorking(bool working) = 0;
    // Self-test with a sound; returns after at most timeout ms.
    virtual void test(QIODevice *source, int timeout) = 0;
    // length is the sound's nominal length in ms.
    virtual void play(QIODevice *source, int length) = 0;
    virtual void setCurrentSource(QIODevice *source, int length) = 0;
    virtual void enqueue(QIODevice *source, int length) = 0;

protected slots:
    // Re-emits prefinishMarkReached(mark).
    virtual void prefinishMarkReached_ex(qint32 mark) = 0;
};

#endif // AUDIOPLAYER_H
