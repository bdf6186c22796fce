// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef AUDIOPLAYERFACTORY_H
#define AUDIOPLAYERFACTORY_H

#include <QtPlugin>

class AudioPlayer;
class QObject;

// The root object of an audio plug-in implements this; the host casts the
// plug-in's instance to it by the identifier below.
class AudioPlayerFactory
{
public:
    virtual ~AudioPlayerFactory() = default;
    // The player belongs to parent.
    virtual AudioPlayer *create(QObject *parent) = 0;
};

#define AudioPlayerFactory_iid "org.chompo.audio.AudioPlayerFactory/1.0"

Q_DECLARE_INTERFACE(AudioPlayerFactory, AudioPlayerFactory_iid)

#endif // AUDIOPLAYERFACTORY_H
