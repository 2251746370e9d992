/*
 * Resolves PipeWire's functions at run time into a table of pointers and shares one such table
 * with the whole process. Loading is all or nothing, so a caller checks the table once and not
 * each pointer. The shared table is initialised before anyone receives it.
 */
#include "screenpick/pipewirelibrary.h"

#include <QLibrary>

#include <memory>
#include <type_traits>

namespace tintwell {

bool loadPipeWireLibrary(const QString& name, PipeWireLibrary& library, QString* error)
{
    // The library stays loaded when the loader goes: the functions are kept for the rest of the run.
    QLibrary loader(name, 0);
    if (!loader.load()) {
        if (error)
            *error = loader.errorString();
        library = {};
        return false;
    }
    bool complete = true;
    // The cast takes its type from the field, so nothing checks that field and symbol name belong
    // together; each pair below must match pw_ function for function. The search goes on after a
    // miss, but only the first miss sets error: with the second and ninth lacking, it tells of the
    // second.
    const auto find = [&](auto& function, const char* symbol) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(loader.resolve(symbol));
        if (function == nullptr && complete) {
            complete = false;
            if (error)
                *error = loader.errorString();
        }
    };
    find(library.init, "pw_init");
    find(library.loopNew, "pw_loop_new");
    find(library.loopDestroy, "pw_loop_destroy");
    find(library.contextNew, "pw_context_new");
    find(library.contextDestroy, "pw_context_destroy");
    find(library.contextConnectFd, "pw_context_connect_fd");
    find(library.coreDisconnect, "pw_core_disconnect");
    find(library.propertiesNew, "pw_properties_new");
    find(library.streamNew, "pw_stream_new");
    find(library.streamDestroy, "pw_stream_destroy");
    find(library.streamAddListener, "pw_stream_add_listener");
    find(library.streamConnect, "pw_stream_connect");
    find(library.streamUpdateParams, "pw_stream_update_params");
    find(library.streamDequeueBuffer, "pw_stream_dequeue_buffer");
    find(library.streamQueueBuffer, "pw_stream_queue_buffer");
    if (!complete)
        library = {};
    return complete;
}

const PipeWireLibrary* pipeWire()
{
    // A local static runs this once, even when threads race to the first call. A failure is kept
    // too: null then stays the answer until the program ends.
    static const std::unique_ptr<const PipeWireLibrary> loaded = [] {
        auto library = std::make_unique<PipeWireLibrary>();
        if (!loadPipeWireLibrary(QStringLiteral("pipewire-0.3"), *library))
            return std::unique_ptr<const PipeWireLibrary>();
        library->init(nullptr, nullptr);
        return std::unique_ptr<const PipeWireLibrary>(std::move(library));
    }();
    return loaded.get();
}

} // namespace tintwell
