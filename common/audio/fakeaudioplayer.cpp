// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/fakeaudioplayer.h"

#include "servermode.h"
#include "sharedfacts.h"

FakeAudioPlayer::FakeAudioPlayer(QObject *parent)
    : NoopAudioPlayer(parent)
{
    working = true;
    // The server's rounds are timed by this player: a coarse timer may fire
    // up to 5% early, which would cut the opening pause short.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &FakeAudioPlayer::finished_ex);
}

void FakeAudioPlayer::play(QIODevice *, int length)
{
    playing = true;
    paused = false;
    timer.setSingleShot(true);
    timer.setInterval(serverMode ? length + SharedFacts::ServerSoundExtraMsec : length);
    timer.start();
}

void FakeAudioPlayer::finished_ex()
{
    playing = false;
    emit finished();
}
