// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/gaplessaudioplayer.h"

#include "audio/audiomanager.h"
#include "audio/audioplayer.h"

GaplessAudioPlayer::GaplessAudioPlayer(int soundId, qint32 prefinishMark, QObject *parent)
    : QObject(parent)
    , working(AudioManager::isWorking())
    , sound(soundId)
    , passMsec(AudioManager::soundLength(soundId) - prefinishMark)
{
    if (working)
        player = AudioManager::instance()->createAudioPlayer(this);
}

bool GaplessAudioPlayer::isWorking() const
{
    return working;
}

void GaplessAudioPlayer::setMuted(bool muted)
{
    if (working)
        player->setMuted(muted);
}

bool GaplessAudioPlayer::isMuted() const
{
    // Without a player nothing can be heard.
    return !working || player->isMuted();
}

void GaplessAudioPlayer::play()
{
    // The loop's own state, not the back end's: a back end passes through
    // buffering now and then while it plays on, and the game asks for the
    // loop far more often than it stops it.
    if (!working || running)
        return;
    running = true;
    QIODevice *clip = AudioManager::instance()->sound(sound);
    player->setCurrentSource(clip, passMsec);
    player->enqueue(clip, passMsec);
    player->play();
}

void GaplessAudioPlayer::pause()
{
    if (!working)
        return;
    running = false;
    player->pause();
}
