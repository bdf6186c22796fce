#include "audio/gaplessaudioplayer.h"

#include "audio/audiomanager.h"
#include "audio/audioplayer.h"

GaplessAudioPlayer::GaplessAudioPlayer(int soundId, qint32 prefinishMark, QObject *parent)
    : QObject(parent)
    , working(AudioManager::isWorking())
    , sound(soundId)
{
    if (!working)
        return;
    AudioManager *manager = AudioManager::instance();
    player1 = manager->createAudioPlayer(this);
    player2 = manager->createAudioPlayer(this);
    player2->setPrefinishMark(prefinishMark);
    player1->setPrefinishMark(prefinishMark);
    connect(player1, &AudioPlayer::prefinishMarkReached, this, &GaplessAudioPlayer::startPlayer2);
    connect(player2, &AudioPlayer::prefinishMarkReached, this, &GaplessAudioPlayer::startPlayer1);
}

bool GaplessAudioPlayer::isWorking() const
{
    return working;
}

void GaplessAudioPlayer::setMuted(bool muted)
{
    if (!working)
        return;
    player1->setMuted(muted);
    player2->setMuted(muted);
}

bool GaplessAudioPlayer::isMuted() const
{
    // Without players nothing can be heard.
    if (!working)
        return true;
    return player1->isMuted() && player2->isMuted();
}

void GaplessAudioPlayer::play()
{
    if (!working)
        return;
    // After a pause the loop starts over, even if a back end has not taken
    // the pause yet and still reports playing: nothing else would start it.
    const bool wasPaused = stopped;
    stopped = false;
    if (!wasPaused && (player1->isPlaying() || player2->isPlaying()))
        return;
    startPlayer1();
}

void GaplessAudioPlayer::pause()
{
    if (!working)
        return;
    stopped = true;
    player1->pause();
    player2->pause();
}

void GaplessAudioPlayer::startPlayer1()
{
    if (stopped)
        return;
    AudioManager::instance()->play(sound, player1);
}

void GaplessAudioPlayer::startPlayer2()
{
    if (stopped)
        return;
    AudioManager::instance()->play(sound, player2);
}
