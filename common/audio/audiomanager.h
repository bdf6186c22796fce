// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef AUDIOMANAGER_H
#define AUDIOMANAGER_H

#include "sharedfacts.h"

#include <QList>
#include <QObject>
#include <QString>

class AudioPlayer;
class AudioPlayerFactory;
class QIODevice;

// The one audio hub of the process. In the server it holds a FakeAudioPlayer
// that serves as the round timer; in the client it loads the audio plug-in
// from the plug-in folder and falls back to silence without one.
class AudioManager : public QObject
{
    Q_OBJECT

public:
    enum Sound {
        RoundStart = 0,
        Eating = 1,
        EatBonus = 2,
        EatActor = 3,
        Die = 4,
        Ambient = 5
    };
    static constexpr int SoundCount = 6;
    // Nominal length of each sound in ms, indexed by Sound; it alone drives
    // the timing, the clips are never measured.
    static constexpr int SoundLengths[SoundCount] = {SharedFacts::RoundStartSoundMsec, 2090, 570, 570, 1720, 1990};

    // Where the first instance() looks for the plug-in; the folder of the
    // executable unless set before.
    static void setPluginFolder(const QString &folder);
    // Creates the manager on the first call. In the client this runs the
    // plug-in's self-test, which processes events for over a second.
    static AudioManager *instance();
    // Whether the plug-in's self-test passed; decided once.
    static bool isWorking();
    // The length in ms of a sound id, 0 for an unknown id.
    static int soundLength(int id);

    bool isMuted() const;
    // The first registered player.
    AudioPlayer *audioPlayer() const;
    // The device of a sound id while audio works, else null.
    QIODevice *sound(int id) const;

    // player null means the default player.
    void play(int sound, AudioPlayer *player = nullptr);
    void setCurrentSource(int sound, AudioPlayer *player = nullptr);
    void enqueue(int sound, AudioPlayer *player = nullptr);

    // A new plug-in player with the manager's working and mute state, owned
    // by parent (the manager when null) and followed until it is destroyed.
    // Null without a plug-in.
    AudioPlayer *createAudioPlayer(QObject *parent = nullptr);

public slots:
    // Without working audio these do nothing.
    void setMuted(bool mute);
    void pause();
    void stop();
    void clear();
    void clearQueue();

signals:
    void mutedChanged(bool muted);

private slots:
    void unregisterAudioPlayer_helper(QObject *player);

private:
    explicit AudioManager(QObject *parent = nullptr);

    void loadSounds();
    bool loadAudioPlugin(const QString &pattern);
    void registerAudioPlayer(AudioPlayer *player);

    static bool working;
    static QString pluginFolder;

    bool muted = true;
    QList<QIODevice *> sounds;
    QList<AudioPlayer *> players;
    AudioPlayerFactory *factory = nullptr;
};

#endif // AUDIOMANAGER_H
