// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TUNORA_H
#define TUNORA_H

#include "audio/audioplayer.h"
#include "clipdecoder.h"

#include <QElapsedTimer>

#include <phonon/phononnamespace.h>

class LoopStream;
class QTimer;

namespace Phonon {
class AudioOutput;
class MediaObject;
class MediaSource;
}

// A player on Phonon: one media object feeding one audio output. It plays
// only once it is working, which its self-test or the host decides. A clip
// queued after itself makes a loop: the first length ms of it, pass after
// pass in one stream, until the player is given another source, stopped or
// cleared.
class Tunora : public AudioPlayer
{
    Q_OBJECT

public:
    explicit Tunora(QObject *parent = nullptr);
    ~Tunora() override;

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
    // Plays the clip silently and waits the whole timeout, processing
    // events; the player works if the back end went through playing,
    // paused and stopped meanwhile.
    void test(QIODevice *source, int timeout) override;
    void play(QIODevice *source, int length) override;
    void setCurrentSource(QIODevice *source, int length) override;
    void enqueue(QIODevice *source, int length) override;

    // Whether the player was paused, stopped or cleared (or never played)
    // rather than told to play.
    bool isHalted() const;
    // Sets the volume for the player's mute, unless the game is muted at the
    // server, which leaves the volumes alone.
    void applyMute();

protected slots:
    void prefinishMarkReached_ex(qint32 mark) override;
    void finished_ex();
    void testFinished();
    void stateChanged_ex(Phonon::State newstate, Phonon::State oldstate);

private:
    // Lays the player's settings on a clip that has started playing.
    void rearm();
    void trackPlayingState(Phonon::State newstate, Phonon::State oldstate);
    void startClip(int length);
    void startFallback();
    void playSilently();
    void pauseSilently();
    void stopSilently();
    bool isPlayingSilently() const;
    void setHalted(bool nowHalted);
    bool startLoop(QIODevice *source, int length);
    bool openLoop(qint64 positionMsec);
    void topUpLoop();
    void closeLoop();
    void resumeLoopAloud();
    static Phonon::MediaSource mediaSource(QIODevice *device);

    bool working = false;
    // The state the media object left for buffering, during the self-test.
    Phonon::State stateBeforeBuffering = Phonon::LoadingState;
    bool muted = false;
    bool halted = true;
    Phonon::MediaObject *media;
    Phonon::AudioOutput *output;
    // A back end that never advances the playing position (VLC with Ogg
    // Vorbis clips) never reports the prefinish mark either, so the player
    // also counts the clip's known length itself; whichever comes first
    // reports the mark, once per clip.
    QTimer *prefinishFallback;
    QElapsedTimer playingSince;
    qint64 playedMsec = 0;
    int clipLength = 0;
    bool prefinishReported = false;
    // A clip started while muted never reaches the back end, which would let
    // its first moments through (VLC takes a volume only once a clip plays):
    // the player keeps its time and reports its mark all the same.
    QElapsedTimer silentSince;
    bool silentPlaying = false;
    bool silentPaused = false;
    // The device of the current source, which a loop needs queued again.
    QIODevice *currentDevice = nullptr;
    bool looping = false;
    ClipPcm loopPass;
    LoopStream *loop = nullptr;
};

#endif // TUNORA_H
