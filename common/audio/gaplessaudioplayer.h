// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef GAPLESSAUDIOPLAYER_H
#define GAPLESSAUDIOPLAYER_H

#include <QObject>

class AudioPlayer;

// Loops one sound without a gap. Each pass is the clip up to its prefinish
// mark (the clips are made to join their start there); the player gets the
// clip as its source and queued after itself, which makes the plug-in play
// pass after pass in one stream, so that no join depends on when a back
// end gets a new clip going. Without working audio at construction it has
// no player and does nothing.
class GaplessAudioPlayer : public QObject
{
    Q_OBJECT

public:
    GaplessAudioPlayer(int soundId, qint32 prefinishMark, QObject *parent = nullptr);

    bool isWorking() const;
    void setMuted(bool muted);
    bool isMuted() const;
    // Starts the loop from its beginning unless it runs already.
    void play();
    void pause();

private:
    const bool working;
    bool running = false;
    const int sound;
    const int passMsec;
    AudioPlayer *player = nullptr;
};

#endif // GAPLESSAUDIOPLAYER_H
