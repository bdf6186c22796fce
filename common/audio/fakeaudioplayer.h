// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef FAKEAUDIOPLAYER_H
#define FAKEAUDIOPLAYER_H

#include "audio/noopaudioplayer.h"

#include <QTimer>

// A silent player that takes as long as the sound would: play(source, length)
// emits finished() after length ms, plus SharedFacts::ServerSoundExtraMsec in
// server mode. The server
// uses it as its round timer.
class FakeAudioPlayer : public NoopAudioPlayer
{
    Q_OBJECT

public:
    explicit FakeAudioPlayer(QObject *parent = nullptr);

    using NoopAudioPlayer::play;

public slots:
    // Starts (or restarts) the timer; the source is ignored. pause() and
    // stop() leave a running timer alone.
    void play(QIODevice *source, int length) override;

protected slots:
    void finished_ex();

private:
    QTimer timer{this};
};

#endif // FAKEAUDIOPLAYER_H
