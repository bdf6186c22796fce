// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TUNORAFACTORY_H
#define TUNORAFACTORY_H

#include "audio/audioplayerfactory.h"

#include <QObject>

// The plug-in's root object: makes the Phonon players for the host.
class TunoraFactory : public QObject, public AudioPlayerFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AudioPlayerFactory_iid)
    Q_INTERFACES(AudioPlayerFactory)

public:
    explicit TunoraFactory(QObject *parent = nullptr);

    AudioPlayer *create(QObject *parent) override;
};

#endif // TUNORAFACTORY_H
