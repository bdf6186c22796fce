// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/noopaudioplayer.h"

NoopAudioPlayer::NoopAudioPlayer(QObject *parent)
    : AudioPlayer(parent)
{
}

bool NoopAudioPlayer::isWorking()
{
    return working;
}

void NoopAudioPlayer::setMuted(bool mute)
{
    muted = mute;
}

bool NoopAudioPlayer::isMuted()
{
    return muted;
}

void NoopAudioPlayer::play()
{
    playing = true;
    paused = false;
    emit finished();
    playing = false;
}

bool NoopAudioPlayer::isPlaying()
{
    return playing;
}

void NoopAudioPlayer::pause()
{
    paused = true;
    playing = false;
}

bool NoopAudioPlayer::isPaused()
{
    return paused;
}

void NoopAudioPlayer::stop()
{
    paused = false;
    playing = false;
}

bool NoopAudioPlayer::isStopped()
{
    return !playing && !paused;
}

void NoopAudioPlayer::clear()
{
}

void NoopAudioPlayer::clearQueue()
{
}

void NoopAudioPlayer::setPrefinishMark(qint32)
{
}

void NoopAudioPlayer::seek(qint64)
{
}

void NoopAudioPlayer::setWorking(bool works)
{
    working = works;
}

void NoopAudioPlayer::test(QIODevice *, int)
{
}

void NoopAudioPlayer::play(QIODevice *source, int length)
{
    setCurrentSource(source, length);
    play();
}

void NoopAudioPlayer::setCurrentSource(QIODevice *, int)
{
}

void NoopAudioPlayer::enqueue(QIODevice *, int)
{
}

void NoopAudioPlayer::prefinishMarkReached_ex(qint32 mark)
{
    emit prefinishMarkReached(mark);
}
