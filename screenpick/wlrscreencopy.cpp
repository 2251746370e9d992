/*
 * Reads the pixels of each output of a Wayland compositor over a short-lived connection and
 * returns them as images that own their memory. The registry handlers fill a Globals with the
 * bound objects; the outputs are then read one after another, each into a Frame on the stack that
 * the listener callbacks fill while dispatchUntil runs the connection. Callbacks run on the
 * calling thread, inside the round trips and dispatchUntil, so the state they share needs no lock.
 * The result is all or nothing: one output that cannot be read empties the list.
 */
#include "screenpick/wlrscreencopy.h"

#include "wlr-screencopy-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <QDeadlineTimer>
#include <QThread>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace tintwell {

namespace {

// How long one output's frame may take before the read is given up.
constexpr int kFrameTimeoutMs = 5000;
// How often a wait for the compositor looks whether the read has been given up.
constexpr qint64 kStopCheckMs = 100;

struct Output
{
    wl_output* output = nullptr;
    QString name;
};

struct Globals
{
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* manager = nullptr;
    // Held by pointer because each Output's address is given to its listener: it must stay put
    // while the vector grows.
    std::vector<std::unique_ptr<Output>> outputs;
};

void outputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t)
{
}
void outputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void outputDone(void*, wl_output*) {}
void outputScale(void*, wl_output*, int32_t) {}
void outputName(void* data, wl_output*, const char* name)
{
    static_cast<Output*>(data)->name = QString::fromUtf8(name);
}
void outputDescription(void*, wl_output*, const char*) {}

// Every event a version 4 output can send needs a handler, even an empty one, since libwayland
// aborts on an event whose entry is null.
const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone,
                                            outputScale,    outputName, outputDescription};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        globals->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        globals->manager = static_cast<zwlr_screencopy_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // Version 4 tells the output's name.
        auto output = std::make_unique<Output>();
        // Binding above the advertised version is a protocol error, and above 4 would allow events
        // the listener has no entry for. An output at version 3 is bound at 3 and its name stays
        // empty.
        output->output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 4)));
        wl_output_add_listener(output->output, &kOutputListener, output.get());
        globals->outputs.push_back(std::move(output));
    }
}

void globalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {global, globalRemove};

// One output's frame as it arrives: the buffer the compositor asks for, then ready or failed.
struct Frame
{
    wl_shm* shm = nullptr;
    uint32_t format = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    // The -1 here and MAP_FAILED below mark what was not acquired, so the destructor can run after
    // a failure at any step.
    int fd = -1;
    void* pixels = MAP_FAILED;
    std::size_t size = 0;
    wl_buffer* buffer = nullptr;
    bool yInverted = false;
    bool ready = false;
    bool failed = false;

    ~Frame()
    {
        if (buffer)
            wl_buffer_destroy(buffer);
        if (pixels != MAP_FAILED)
            munmap(pixels, size);
        if (fd >= 0)
            close(fd);
    }
};

// Runs inside dispatchUntil once the compositor has told the buffer it wants: allocates shared
// memory of that size, wraps it in a wl_buffer and asks for the copy. A failure here sets failed,
// which ends the wait at once instead of at the timeout.
void frameBuffer(void* data, zwlr_screencopy_frame_v1* handle, uint32_t format, uint32_t width, uint32_t height,
                 uint32_t stride)
{
    auto* frame = static_cast<Frame*>(data);
    frame->format = format;
    frame->width = int(width);
    frame->height = int(height);
    frame->stride = int(stride);
    // Widened before multiplying; 1080 rows with a stride of 7680 bytes need 8294400 bytes.
    frame->size = std::size_t(stride) * height;
    frame->fd = memfd_create("tintwell-screencopy", MFD_CLOEXEC);
    if (frame->fd < 0 || ftruncate(frame->fd, off_t(frame->size)) != 0) {
        frame->failed = true;
        return;
    }
    frame->pixels = mmap(nullptr, frame->size, PROT_READ | PROT_WRITE, MAP_SHARED, frame->fd, 0);
    if (frame->pixels == MAP_FAILED) {
        frame->failed = true;
        return;
    }
    wl_shm_pool* pool = wl_shm_create_pool(frame->shm, frame->fd, int32_t(frame->size));
    frame->buffer = wl_shm_pool_create_buffer(pool, 0, int32_t(width), int32_t(height), int32_t(stride), format);
    // The buffer keeps the pool's memory alive on the compositor's side, so the pool object can go
    // at once.
    wl_shm_pool_destroy(pool);
    // Only queued here; the flush in the next turn of dispatchUntil sends it.
    zwlr_screencopy_frame_v1_copy(handle, frame->buffer);
}

void frameFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags)
{
    static_cast<Frame*>(data)->yInverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
}

void frameReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t)
{
    static_cast<Frame*>(data)->ready = true;
}

void frameFailed(void* data, zwlr_screencopy_frame_v1*) { static_cast<Frame*>(data)->failed = true; }

// The null entries belong to events of later protocol versions, which cannot arrive while the
// manager is bound at version 1.
const zwlr_screencopy_frame_v1_listener kFrameListener = {frameBuffer, frameFlags, frameReady, frameFailed,
                                                          nullptr,     nullptr,    nullptr};

// The layout in memory of the shared-memory formats a compositor offers for its outputs.
QImage::Format imageFormat(uint32_t format)
{
    switch (format) {
    case WL_SHM_FORMAT_XRGB8888:
    case WL_SHM_FORMAT_ARGB8888: return QImage::Format_RGB32;
    case WL_SHM_FORMAT_XBGR8888:
    case WL_SHM_FORMAT_ABGR8888: return QImage::Format_RGBX8888;
    default: return QImage::Format_Invalid;
    }
}

// Runs the connection until done() holds or the deadline passes; false on a broken connection
// or a timeout.
template <typename Done>
bool dispatchUntil(wl_display* display, QDeadlineTimer deadline, Done done)
{
    while (!done()) {
        // Preparing a read fails while events are still queued, so those are dispatched first;
        // they may already satisfy done(). After a success, each path must either read the events
        // or cancel the read.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return false;
            if (done())
                return true;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        pollfd watched = {wl_display_get_fd(display), POLLIN, 0};
        // Waited for in short spells, so that a read whose pick has been given up ends soon.
        const int left = int(std::clamp<qint64>(deadline.remainingTime(), 0, kStopCheckMs));
        // With 5000 ms left this waits 100 ms, with 40 ms left 40 ms, and past the deadline it
        // returns at once.
        const int polled = poll(&watched, 1, left);
        if (polled <= 0) {
            wl_display_cancel_read(display);
            if (QThread::currentThread()->isInterruptionRequested())
                return false;
            if ((polled < 0 && errno == EINTR) || (polled == 0 && !deadline.hasExpired()))
                continue;
            return false;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            return false;
    }
    return true;
}

QImage readOutput(wl_display* display, const Globals& globals, wl_output* output)
{
    Frame frame;
    frame.shm = globals.shm;
    // The 0 leaves the pointer out of the picture.
    zwlr_screencopy_frame_v1* handle = zwlr_screencopy_manager_v1_capture_output(globals.manager, 0, output);
    zwlr_screencopy_frame_v1_add_listener(handle, &kFrameListener, &frame);
    const bool finished =
        dispatchUntil(display, QDeadlineTimer(kFrameTimeoutMs), [&] { return frame.ready || frame.failed; });
    // Destroyed before frame goes out of scope, so no later event can reach the listener's pointer
    // to it.
    zwlr_screencopy_frame_v1_destroy(handle);
    const QImage::Format format = imageFormat(frame.format);
    // The format alone would not reveal a missing buffer: its initial 0 equals
    // WL_SHM_FORMAT_ARGB8888, which imageFormat accepts. Only ready shows that the pixels were
    // written.
    if (!finished || !frame.ready || format == QImage::Format_Invalid)
        return {};
    const QImage shown(static_cast<const uchar*>(frame.pixels), frame.width, frame.height, frame.stride, format);
    // A copy of its own: the shared memory goes with the frame. (A conversion to the format the
    // image already has would share the memory instead of copying it.)
    QImage picture = format == QImage::Format_RGB32 ? shown.copy() : shown.convertToFormat(QImage::Format_RGB32);
    // Rows that came bottom first are flipped vertically; left and right stay.
    return frame.yInverted ? std::move(picture).mirrored(false, true) : picture;
}

} // namespace

std::optional<std::vector<OutputPicture>> captureWlrOutputs()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return std::nullopt;
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    // The first round trip lists the globals, the second brings each output's description.
    wl_display_roundtrip(display);
    // The outputs are bound while the first trip's events are handled, so their own events can
    // come only after it.
    wl_display_roundtrip(display);

    std::optional<std::vector<OutputPicture>> pictures;
    if (globals.manager && globals.shm) {
        // From here on the result is a list, not nullopt: even when empty it tells the caller that
        // the protocol is offered.
        pictures.emplace();
        for (const auto& output : globals.outputs) {
            QImage image = readOutput(display, globals, output->output);
            if (image.isNull()) {
                pictures->clear();
                break;
            }
            pictures->push_back({output->name, std::move(image)});
        }
    }

    for (const auto& output : globals.outputs) {
        // The release request exists from version 3; for older outputs only the client's side can
        // be dropped.
        if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
            wl_output_release(output->output);
        else
            wl_output_destroy(output->output);
    }
    if (globals.manager)
        zwlr_screencopy_manager_v1_destroy(globals.manager);
    if (globals.shm)
        wl_shm_destroy(globals.shm);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return pictures;
}

} // namespace tintwell
