// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PROCESSSTREAMS_H
#define PROCESSSTREAMS_H

struct pa_context;
struct pa_sink_input_info;
struct pa_threaded_mainloop;

// Mutes every PulseAudio playback stream of this process at the sound
// server, and while muted each new one as it appears. A back end's own
// volume and pause act only on what it has not yet handed to the server,
// which may be most of a second of sound; a mute at the server is heard at
// once. Unmuted, it keeps the streams unmuted too: a back end may carry a
// server mute over to its next stream. Without a reachable server it does
// nothing and says so.
class ProcessStreams
{
public:
    ProcessStreams();
    ~ProcessStreams();
    ProcessStreams(const ProcessStreams &) = delete;
    ProcessStreams &operator=(const ProcessStreams &) = delete;

    // Whether the server is connected, so that setMuted() takes effect.
    bool isConnected();
    void setMuted(bool mute);

private:
    static void stateChanged(pa_context *context, void *self);
    static void streamEvent(pa_context *context, int type, unsigned index, void *self);
    static void streamFound(pa_context *context, const pa_sink_input_info *info, int last, void *self);
    void muteAll();

    pa_threaded_mainloop *mainloop = nullptr;
    pa_context *context = nullptr;
    // Both guarded by the main loop's lock.
    bool connected = false;
    bool muted = false;
};

#endif // PROCESSSTREAMS_H
