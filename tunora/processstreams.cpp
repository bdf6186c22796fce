// SPDX-License-Identifier: GPL-3.0-or-later
#include "processstreams.h"

#include <QByteArray>
#include <QCoreApplication>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

namespace {

// The lock of the PulseAudio thread, for the calls from the main thread.
class MainloopLock
{
public:
    explicit MainloopLock(pa_threaded_mainloop *loop)
        : mainloop(loop)
    {
        pa_threaded_mainloop_lock(mainloop);
    }
    ~MainloopLock() { pa_threaded_mainloop_unlock(mainloop); }
    MainloopLock(const MainloopLock &) = delete;
    MainloopLock &operator=(const MainloopLock &) = delete;

private:
    pa_threaded_mainloop *mainloop;
};

void forget(pa_operation *operation)
{
    if (operation)
        pa_operation_unref(operation);
}

bool isOwnStream(const pa_sink_input_info *info)
{
    static const QByteArray ownId = QByteArray::number(QCoreApplication::applicationPid());
    const char *process = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    return process && ownId == process;
}

} // namespace

ProcessStreams::ProcessStreams()
{
    mainloop = pa_threaded_mainloop_new();
    if (!mainloop)
        return;
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "tunora");
    context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(mainloop), "tunora", properties);
    pa_proplist_free(properties);
    if (!context)
        return;
    pa_context_set_state_callback(context, stateChanged, this);
    pa_context_set_subscribe_callback(context, reinterpret_cast<pa_context_subscribe_cb_t>(streamEvent), this);
    // A server that is not running is not started for the plug-in.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(mainloop) < 0) {
        pa_context_unref(context);
        context = nullptr;
    }
}

ProcessStreams::~ProcessStreams()
{
    if (context) {
        pa_threaded_mainloop_stop(mainloop);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    if (mainloop)
        pa_threaded_mainloop_free(mainloop);
}

bool ProcessStreams::isConnected()
{
    if (!context)
        return false;
    MainloopLock lock(mainloop);
    return connected;
}

void ProcessStreams::setMuted(bool mute)
{
    if (!context)
        return;
    MainloopLock lock(mainloop);
    muted = mute;
    if (connected)
        muteAll();
}

void ProcessStreams::stateChanged(pa_context *context, void *self)
{
    auto *streams = static_cast<ProcessStreams *>(self);
    streams->connected = pa_context_get_state(context) == PA_CONTEXT_READY;
    if (!streams->connected)
        return;
    forget(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
    streams->muteAll();
}

void ProcessStreams::streamEvent(pa_context *context, int type, unsigned index, void *self)
{
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility != PA_SUBSCRIPTION_EVENT_SINK_INPUT || kind == PA_SUBSCRIPTION_EVENT_REMOVE)
        return;
    // New streams are born corked: the mute lands before they are heard.
    // A changed one may have had its mute laid on again by its back end:
    // GStreamer's sink takes the server's mute as its own and gives it to
    // the next stream it opens.
    forget(pa_context_get_sink_input_info(context, index, streamFound, self));
}

void ProcessStreams::streamFound(pa_context *context, const pa_sink_input_info *info, int last, void *self)
{
    const bool wanted = static_cast<ProcessStreams *>(self)->muted;
    if (last || !info || !isOwnStream(info) || bool(info->mute) == wanted)
        return;
    forget(pa_context_set_sink_input_mute(context, info->index, wanted, nullptr, nullptr));
}

void ProcessStreams::muteAll()
{
    forget(pa_context_get_sink_input_info_list(context, streamFound, this));
}
