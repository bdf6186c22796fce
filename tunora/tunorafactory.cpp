#include "tunorafactory.h"

#include "tunora.h"

TunoraFactory::TunoraFactory(QObject *parent)
    : QObject(parent)
{
    // Phonon's own PulseAudio integration loses a mute or a volume set
    // while no stream is playing (the GStreamer back end then plays the next
    // clip, and the self-test, at full volume). Without it the back ends
    // apply both themselves. Read once, when Phonon first starts up.
    if (!qEnvironmentVariableIsSet("PHONON_PULSEAUDIO_DISABLE"))
        qputenv("PHONON_PULSEAUDIO_DISABLE", "1");
}

AudioPlayer *TunoraFactory::create(QObject *parent)
{
    return new Tunora(parent);
}
