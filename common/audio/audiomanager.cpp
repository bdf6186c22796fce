// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/audiomanager.h"

#include "audio/audioplayer.h"
#include "audio/audioplayerfactory.h"
#include "audio/fakeaudioplayer.h"
#include "audio/noopaudioplayer.h"
#include "servermode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QPluginLoader>

#include <algorithm>

bool AudioManager::working = false;
QString AudioManager::pluginFolder;

void AudioManager::setPluginFolder(const QString &folder)
{
    pluginFolder = folder;
}

AudioManager *AudioManager::instance()
{
    static AudioManager *manager = nullptr;
    if (!manager)
        manager = new AudioManager;
    return manager;
}

bool AudioManager::isWorking()
{
    return working;
}

int AudioManager::soundLength(int id)
{
    if (id < 0 || id >= SoundCount)
        return 0;
    return SoundLengths[id];
}

AudioManager::AudioManager(QObject *parent)
    : QObject(parent)
{
    if (serverMode) {
        players.append(new FakeAudioPlayer(this));
        return;
    }
    loadSounds();
    if (loadAudioPlugin(QStringLiteral("*tunora*"))) {
        AudioPlayer *player = factory->create(this);
        player->setWorking(working);
        // Twice the clip's length gives a slow back end time to get going.
        player->test(sounds.value(EatBonus), 2 * soundLength(EatBonus));
        working = player->isWorking();
        // The tested player is not registered through createAudioPlayer():
        // it keeps its own mute state and lives as long as the manager.
        players.append(player);
        muted = false;
        return;
    }
    qWarning("Unable to load audio plugin. Audio disabled..");
    players.append(new NoopAudioPlayer(this));
}

void AudioManager::loadSounds()
{
    sounds.clear();
    const QDir directory(QStringLiteral(":/sound"));
    const int count = directory.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).count();
    for (int i = 1; i <= count; ++i)
        sounds.append(new QFile(QStringLiteral(":/sound/sound%1").arg(i), this));
}

bool AudioManager::loadAudioPlugin(const QString &pattern)
{
    // Sorted by name so that several matching files always give the same
    // choice: the first one that really is an audio plug-in.
    const QDir directory(pluginFolder.isEmpty() ? QCoreApplication::applicationDirPath() : pluginFolder);
    const QFileInfoList entries = directory.entryInfoList({pattern}, QDir::Files, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        if (!QLibrary::isLibrary(path))
            continue;
        // The loader going out of scope leaves the library loaded.
        QPluginLoader loader(path);
        QObject *root = loader.instance();
        if (!root)
            continue;
        factory = qobject_cast<AudioPlayerFactory *>(root);
        if (factory)
            return true;
    }
    return false;
}

bool AudioManager::isMuted() const
{
    return muted;
}

void AudioManager::setMuted(bool mute)
{
    if (!working || muted == mute)
        return;
    const QList<AudioPlayer *> registered = players;
    for (AudioPlayer *player : registered)
        player->setMuted(mute);
    muted = mute;
    emit mutedChanged(mute);
}

void AudioManager::pause()
{
    if (!working)
        return;
    const QList<AudioPlayer *> registered = players;
    for (AudioPlayer *player : registered)
        player->pause();
}

void AudioManager::stop()
{
    if (!working)
        return;
    const QList<AudioPlayer *> registered = players;
    for (AudioPlayer *player : registered)
        player->stop();
}

void AudioManager::clear()
{
    if (!working)
        return;
    const QList<AudioPlayer *> registered = players;
    for (AudioPlayer *player : registered)
        player->clear();
}

void AudioManager::clearQueue()
{
    if (!working)
        return;
    const QList<AudioPlayer *> registered = players;
    for (AudioPlayer *player : registered)
        player->clearQueue();
}

AudioPlayer *AudioManager::audioPlayer() const
{
    return players.first();
}

QIODevice *AudioManager::sound(int id) const
{
    if (!working)
        return nullptr;
    return sounds.value(id, nullptr);
}

void AudioManager::play(int sound, AudioPlayer *player)
{
    if (!player)
        player = audioPlayer();
    player->play(this->sound(sound), soundLength(sound));
}

void AudioManager::setCurrentSource(int sound, AudioPlayer *player)
{
    if (!player)
        player = audioPlayer();
    player->setCurrentSource(this->sound(sound), soundLength(sound));
}

void AudioManager::enqueue(int sound, AudioPlayer *player)
{
    if (!player)
        player = audioPlayer();
    player->enqueue(this->sound(sound), soundLength(sound));
}

AudioPlayer *AudioManager::createAudioPlayer(QObject *parent)
{
    if (!factory)
        return nullptr;
    AudioPlayer *player = factory->create(parent ? parent : this);
    player->setWorking(working);
    registerAudioPlayer(player);
    return player;
}

void AudioManager::registerAudioPlayer(AudioPlayer *player)
{
    player->setMuted(muted);
    connect(player, &QObject::destroyed, this, &AudioManager::unregisterAudioPlayer_helper);
    players.append(player);
}

void AudioManager::unregisterAudioPlayer_helper(QObject *player)
{
    disconnect(player, &QObject::destroyed, this, &AudioManager::unregisterAudioPlayer_helper);
    // Only the address is compared: the player is already half destroyed.
    players.erase(
        std::remove_if(players.begin(), players.end(),
                       [player](AudioPlayer *registered) { return static_cast<QObject *>(registered) == player; }),
        players.end());
}
