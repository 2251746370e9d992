#pragma once

// PipeWire, loaded when a screen cast is first read rather than linked: only GNOME's screen cast
// needs it, and a program that never reads one does not map the library and the ones it brings.

#include <pipewire/pipewire.h>

#include <QString>

namespace tintwell {

/// The PipeWire functions the screen cast reads its frames with.
struct PipeWireLibrary
{
    decltype(&::pw_init) init = nullptr;
    decltype(&::pw_loop_new) loopNew = nullptr;
    decltype(&::pw_loop_destroy) loopDestroy = nullptr;
    decltype(&::pw_context_new) contextNew = nullptr;
    decltype(&::pw_context_destroy) contextDestroy = nullptr;
    decltype(&::pw_context_connect_fd) contextConnectFd = nullptr;
    decltype(&::pw_core_disconnect) coreDisconnect = nullptr;
    decltype(&::pw_properties_new) propertiesNew = nullptr;
    decltype(&::pw_stream_new) streamNew = nullptr;
    decltype(&::pw_stream_destroy) streamDestroy = nullptr;
    decltype(&::pw_stream_add_listener) streamAddListener = nullptr;
    decltype(&::pw_stream_connect) streamConnect = nullptr;
    decltype(&::pw_stream_update_params) streamUpdateParams = nullptr;
    decltype(&::pw_stream_dequeue_buffer) streamDequeueBuffer = nullptr;
    decltype(&::pw_stream_queue_buffer) streamQueueBuffer = nullptr;
};

/// Loads the library of that name (as QLibrary takes it, with major version 0) and finds every
/// function in it. False, with library emptied and the reason in error, when the library is
/// missing or lacks one of them. A loaded library stays loaded.
bool loadPipeWireLibrary(const QString& name, PipeWireLibrary& library, QString* error = nullptr);

/// The system's PipeWire (libpipewire-0.3.so.0), loaded on the first call and initialised once;
/// null when it cannot be loaded.
const PipeWireLibrary* pipeWire();

} // namespace tintwell
