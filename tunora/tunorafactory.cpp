// SPDX-License-Identifier: GPL-3.0-or-later
#include "tunorafactory.h"

#include "tunora.h"

#include <QLoggingCategory>

// The back ends' own log: off unless asked for, for instance with
// QT_LOGGING_RULES="tunora.backend.debug=true".
Q_LOGGING_CATEGORY(backEndLog, "tunora.backend", QtWarningMsg)

TunoraFactory::TunoraFactory(QObject *parent)
    : QObject(parent)
{
    // Phonon's own PulseAudio integration loses a mute or a volume set
    // while no stream is playing (the GStreamer back end then plays the next
    // clip, and the self-test, at full volume). Without it the back ends
    // apply both themselves. Read once, when Phonon first starts up.
    if (!qEnvironmentVariableIsSet("PHONON_PULSEAUDIO_DISABLE"))
        qputenv("PHONON_PULSEAUDIO_DISABLE", "1");
    // VLC writes its own messages to the terminal, hundreds a minute when
    // it finds no sound server; the player learns what matters from the
    // plug-in ("There's no sound for you :("). Also read once, when the
    // back end starts.
    if (!backEndLog().isDebugEnabled() && !qEnvironmentVariableIsSet("VLC_VERBOSE"))
        qputenv("VLC_VERBOSE", "-1");
}

AudioPlayer *TunoraFactory::create(QObject *parent)
{
    return new Tunora(parent);
}
