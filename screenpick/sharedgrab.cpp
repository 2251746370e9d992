#include "screenpick/sharedgrab.h"

#include <QGuiApplication>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace tintwell::ScreenAPI {

namespace {

// A block of shared memory and the server's handle on it.
struct Segment
{
    xcb_connection_t* connection = nullptr; // the connection the server attached it on
    xcb_shm_seg_t id = 0;
    uchar* data = nullptr;
    qsizetype bytes = 0;
    bool mapped = false; // an anonymous file mapped in (else a System V segment)
};

// What the program's display allows, found out once per connection.
struct Display
{
    xcb_connection_t* connection = nullptr;
    bool usable = false;
    bool passesFiles = false; // MIT-SHM 1.2 over a local socket: memory handed over as a file
    xcb_window_t root = 0;
    QRect rootRect;
};

bool& filesAllowed()
{
    static bool allowed = true;
    return allowed;
}

// One buffer per monitor is read in a pick; a few are kept.
constexpr std::size_t kKeptLimit = 4;

// Everything here runs on the GUI thread, as Qt's own connection to the server does.
struct State
{
    Display display;
    std::vector<Segment*> kept;
    ~State();
};

State& state()
{
    static State current;
    return current;
}

xcb_connection_t* currentConnection()
{
    if (!qGuiApp)
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

void destroySegment(Segment* segment)
{
    // After the program's connection has gone the server has let go of the memory already.
    // The detach is waited for, so that the memory is gone on both sides once this returns.
    if (xcb_connection_t* connection = currentConnection(); connection == segment->connection)
        std::free(xcb_request_check(connection, xcb_shm_detach_checked(connection, segment->id)));
    if (segment->mapped)
        munmap(segment->data, static_cast<size_t>(segment->bytes));
    else
        shmdt(segment->data);
    delete segment;
}

// The buffers still kept when the process ends go with it; by then the program's connection has
// usually closed, and the server let go of its side then.
State::~State()
{
    for (Segment* segment : kept)
        destroySegment(segment);
}

// The root window of the screen the program runs on, from the display name as the connection
// itself read it; the first screen when the name gives none.
const xcb_screen_t* programScreen(xcb_connection_t* connection)
{
    int screenNumber = 0;
    char* host = nullptr;
    int displayNumber = 0;
    if (xcb_parse_display(nullptr, &host, &displayNumber, &screenNumber) == 0)
        screenNumber = 0;
    std::free(host);
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    const xcb_screen_t* first = roots.rem > 0 ? roots.data : nullptr;
    for (int i = 0; roots.rem > 0; xcb_screen_next(&roots), ++i) {
        if (i == screenNumber)
            return roots.data;
    }
    return first;
}

// Whether the root window's pixels are 32-bit words of 0x..RRGGBB in the host's byte order,
// which is what an RGB32 image holds.
bool rootIsXrgb32(xcb_connection_t* connection, const xcb_screen_t& screen)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto hostOrder = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST
                                                           : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != hostOrder || screen.root_depth != 24)
        return false;
    bool wordPerPixel = false;
    for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0;
         xcb_format_next(&format)) {
        if (format.data->depth == screen.root_depth)
            wordPerPixel = format.data->bits_per_pixel == 32 && format.data->scanline_pad == 32;
    }
    if (!wordPerPixel)
        return false;
    for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem > 0;
         xcb_depth_next(&depth)) {
        for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data);
             visual.rem > 0; xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id == screen.root_visual) {
                return visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR
                    && visual.data->red_mask == 0xff0000 && visual.data->green_mask == 0x00ff00
                    && visual.data->blue_mask == 0x0000ff;
            }
        }
    }
    return false;
}

// Whether the server takes shared memory as a file (MIT-SHM 1.2) on this connection. File
// descriptors pass only over a local socket; sending one over TCP would break the connection.
bool offersFilePassing(xcb_connection_t* connection)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address), &length) != 0
        || address.ss_family != AF_UNIX)
        return false;
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
    const bool passes = version
        && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
    std::free(version);
    return passes;
}

const Display& displayOf(xcb_connection_t* connection)
{
    Display& display = state().display;
    if (display.connection == connection)
        return display;
    // A new connection (the application was made anew): nothing kept for the old one serves.
    for (Segment* segment : std::exchange(state().kept, {}))
        destroySegment(segment);
    display = Display();
    display.connection = connection;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    const xcb_screen_t* screen = programScreen(connection);
    if (!extension || !extension->present || !screen || !rootIsXrgb32(connection, *screen))
        return display;
    display.usable = true;
    display.passesFiles = offersFilePassing(connection);
    display.root = screen->root;
    display.rootRect = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    return display;
}

// Memory of an anonymous file the server has attached, or null. No name refers to it: it goes
// when both sides let go of it, however the program ends.
Segment* createMappedSegment(xcb_connection_t* connection, qsizetype bytes)
{
    const int file = memfd_create("tintwell-screen", MFD_CLOEXEC);
    if (file < 0)
        return nullptr;
    void* address = MAP_FAILED;
    if (ftruncate(file, static_cast<off_t>(bytes)) == 0)
        address = mmap(nullptr, static_cast<size_t>(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (address == MAP_FAILED) {
        close(file);
        return nullptr;
    }
    madvise(address, static_cast<size_t>(bytes), MADV_POPULATE_WRITE);
    // The request hands the descriptor to the server and closes it here once sent.
    const xcb_shm_seg_t id = xcb_generate_id(connection);
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, id, file, 0));
    if (error) {
        std::free(error);
        munmap(address, static_cast<size_t>(bytes));
        state().display.passesFiles = false;
        return nullptr;
    }
    return new Segment{connection, id, static_cast<uchar*>(address), bytes, true};
}

// A private System V block the server has attached, or null: for servers older than MIT-SHM 1.2.
// The block is marked for removal at once, so that it goes when both sides let go of it.
Segment* createSystemVSegment(xcb_connection_t* connection, qsizetype bytes)
{
    const int shmId = shmget(IPC_PRIVATE, static_cast<size_t>(bytes), IPC_CREAT | 0600);
    if (shmId < 0)
        return nullptr;
    void* address = shmat(shmId, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(shmId, IPC_RMID, nullptr);
        return nullptr;
    }
    // All pages at once rather than a fault per page on the first write (ignored by kernels
    // older than 5.14).
    madvise(address, static_cast<size_t>(bytes), MADV_POPULATE_WRITE);
    const xcb_shm_seg_t id = xcb_generate_id(connection);
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_shm_attach_checked(connection, id, static_cast<uint32_t>(shmId), 0));
    shmctl(shmId, IPC_RMID, nullptr);
    if (error) {
        // The server cannot reach this memory (it runs on another machine, for one).
        std::free(error);
        shmdt(address);
        state().display.usable = false;
        return nullptr;
    }
    return new Segment{connection, id, static_cast<uchar*>(address), bytes, false};
}

// A new block of shared memory: an anonymous file where the server takes one, so that no named
// System V segment exists even for a moment (a kill between its creation and its removal would
// leave it behind until reboot); a System V segment otherwise.
Segment* createSegment(xcb_connection_t* connection, qsizetype bytes)
{
    if (state().display.passesFiles && filesAllowed()) {
        if (Segment* segment = createMappedSegment(connection, bytes))
            return segment;
    }
    return createSystemVSegment(connection, bytes);
}

// Runs when the last image using a segment is released: the segment is kept for the next read
// while there is room.
void segmentReleased(void* info)
{
    auto* segment = static_cast<Segment*>(info);
    State& current = state();
    if (current.kept.size() < kKeptLimit && segment->connection == currentConnection())
        current.kept.push_back(segment);
    else
        destroySegment(segment);
}

// The smallest kept buffer that holds bytes, else a new one.
Segment* takeSegment(xcb_connection_t* connection, qsizetype bytes)
{
    std::vector<Segment*>& kept = state().kept;
    auto best = kept.end();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if ((*it)->bytes >= bytes && (best == kept.end() || (*it)->bytes < (*best)->bytes))
            best = it;
    }
    if (best == kept.end())
        return createSegment(connection, bytes);
    Segment* segment = *best;
    kept.erase(best);
    return segment;
}

} // namespace

QImage GrabX11Shared(const QRect& rect)
{
    xcb_connection_t* connection = currentConnection();
    if (!connection || rect.isEmpty())
        return {};
    const Display& display = displayOf(connection);
    if (!display.usable || !display.rootRect.contains(rect))
        return {};

    const qsizetype bytes = qsizetype(rect.width()) * rect.height() * 4;
    Segment* segment = takeSegment(connection, bytes);
    if (!segment)
        return {};

    xcb_generic_error_t* error = nullptr;
    xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
        connection,
        xcb_shm_get_image(connection, display.root, static_cast<int16_t>(rect.x()),
                          static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                          static_cast<uint16_t>(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                          segment->id, 0),
        &error);
    const bool read = reply && reply->size >= bytes;
    std::free(reply);
    std::free(error);
    if (!read) {
        segmentReleased(segment);
        return {};
    }
    return QImage(segment->data, rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32,
                  segmentReleased, segment);
}

void ReleaseSharedGrabBuffer()
{
    for (Segment* segment : std::exchange(state().kept, {}))
        destroySegment(segment);
}

void setSharedGrabFilesAllowed(bool allowed)
{
    filesAllowed() = allowed;
}

qsizetype KeptSharedGrabBytes()
{
    qsizetype bytes = 0;
    for (const Segment* segment : state().kept)
        bytes += segment->bytes;
    return bytes;
}

} // namespace tintwell::ScreenAPI
