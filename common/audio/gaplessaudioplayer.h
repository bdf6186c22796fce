#ifndef GAPLESSAUDIOPLAYER_H
#define GAPLESSAUDIOPLAYER_H

#include <QObject>

class AudioPlayer;

// Loops one sound without a gap: two players take turns, each starting the
// clip again when the other reaches its prefinish mark. The other plays its
// last moments on: no back end starts a clip at once, and a pause there
// would be heard as a gap until the new pass sounds. Without working audio
// at construction it has no players and does nothing.
class GaplessAudioPlayer : public QObject
{
    Q_OBJECT

public:
    GaplessAudioPlayer(int soundId, qint32 prefinishMark, QObject *parent = nullptr);

    bool isWorking() const;
    void setMuted(bool muted);
    bool isMuted() const;
    void play();
    void pause();

protected slots:
    void startPlayer1();
    void startPlayer2();

private:
    const bool working;
    bool stopped = false;
    const int sound;
    AudioPlayer *player1 = nullptr;
    AudioPlayer *player2 = nullptr;
};

#endif // GAPLESSAUDIOPLAYER_H
