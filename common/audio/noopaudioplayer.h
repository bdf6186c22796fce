// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef NOOPAUDIOPLAYER_H
#define NOOPAUDIOPLAYER_H

#include "audio/audioplayer.h"

// A silent player: it keeps the play state flags and reports every play()
// as finished at once, so code waiting for finished() goes on without audio.
class NoopAudioPlayer : public AudioPlayer
{
    Q_OBJECT

public:
    explicit NoopAudioPlayer(QObject *parent = nullptr);

public slots:
    bool isWorking() override;
    void setMuted(bool mute) override;
    bool isMuted() override;
    void play() override;
    bool isPlaying() override;
    void pause() override;
    bool isPaused() override;
    void stop() override;
    bool isStopped() override;
    void clear() override;
    void clearQueue() override;
    void setPrefinishMark(qint32 msecToEnd) override;
    void seek(qint64 time) override;
    void setWorking(bool works) override;
    void test(QIODevice *source, int timeout) override;
    void play(QIODevice *source, int length) override;
    void setCurrentSource(QIODevice *source, int length) override;
    void enqueue(QIODevice *source, int length) override;

protected slots:
    void prefinishMarkReached_ex(qint32 mark) override;

protected:
    bool working = false;
    bool muted = false;
    bool playing = false;
    bool paused = false;
};

#endif // NOOPAUDIOPLAYER_H
