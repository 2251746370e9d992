#include "screenpick/sharedgrab.h"

#include "surface/platform.h"

#include <QGuiApplication>
#include <QRegion>

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace tintwell {

namespace {

// A block of shared memory and the server's handle on it.
struct Segment
{
    xcb_connection_t* connection = nullptr; // the connection the server attached it on
    xcb_shm_seg_t id = 0;
    uchar* data = nullptr;
    qsizetype bytes = 0;
    bool mapped = false; // an anonymous file mapped in (else a System V segment)
    // The area's pixels kept on the server by copyX11Shared, and whether they have still to be
    // read into data.
    xcb_pixmap_t pixmap = 0;
    QSize pixmapSize;
    QSize pendingSize;
    QPoint pendingOrigin; // where the copied area lies on the root window
    QRegion rest;         // of the pixmap, still to be copied from the root (copySharedGrabRest)
    bool pending = false;
    bool populated = false; // every page of data met once
};

// What the program's display allows, found out once per connection.
struct Display
{
    xcb_connection_t* connection = nullptr;
    bool usable = false;
    bool passesFiles = false; // MIT-SHM 1.2 over a local socket: memory handed over as a file
    xcb_window_t root = 0;
    QRect rootRect;
    xcb_gcontext_t copyGc = 0; // copies from the root with the windows on it, made on first use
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
    std::vector<Segment*> inUse; // held by an image
    QRegion firstAreas;          // what the next two-step read copies first, on the root
    bool serverHeld = false;     // other programs wait until the rest of a read is copied
    Segment* put = nullptr;      // small pictures sent to the server, two at a time (putImageShared)
    bool putHalf = false;        // which half of it the next picture goes to
    ~State();
};

State& state()
{
    static State current;
    return current;
}

void destroySegment(Segment* segment)
{
    // After the program's connection has gone the server has let go of the memory already.
    // The detach is waited for, so that the memory is gone on both sides once this returns.
    if (xcb_connection_t* connection = x11Connection(); connection == segment->connection) {
        if (segment->pixmap)
            xcb_free_pixmap(connection, segment->pixmap);
        std::free(xcb_request_check(connection, xcb_shm_detach_checked(connection, segment->id)));
    }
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
    if (put)
        destroySegment(put);
}

// The root window of the screen the program runs on, from the display name as the connection
// itself read it; the first screen when the name gives none.
const xcb_screen_t* programScreen(xcb_connection_t* connection)
{
    const int screenNumber = x11ScreenNumber();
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
    const auto hostOrder = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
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
        for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0;
             xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id == screen.root_visual) {
                return visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual.data->red_mask == 0xff0000
                       && visual.data->green_mask == 0x00ff00 && visual.data->blue_mask == 0x0000ff;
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
    const bool passes =
        version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2));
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
    if (Segment* put = std::exchange(state().put, nullptr))
        destroySegment(put);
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

Segment* newSegment(xcb_connection_t* connection, xcb_shm_seg_t id, void* address, qsizetype bytes, bool mapped)
{
    auto* segment = new Segment;
    segment->connection = connection;
    segment->id = id;
    segment->data = static_cast<uchar*>(address);
    segment->bytes = bytes;
    segment->mapped = mapped;
    return segment;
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
    // The request hands the descriptor to the server and closes it here once sent.
    const xcb_shm_seg_t id = xcb_generate_id(connection);
    xcb_generic_error_t* error = xcb_request_check(connection, xcb_shm_attach_fd_checked(connection, id, file, 0));
    if (error) {
        std::free(error);
        munmap(address, static_cast<size_t>(bytes));
        state().display.passesFiles = false;
        return nullptr;
    }
    return newSegment(connection, id, address, bytes, true);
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
    return newSegment(connection, id, address, bytes, false);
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

// Lets the other programs on the X server go on once no read is copied in part.
void releaseServer()
{
    State& current = state();
    if (!current.serverHeld)
        return;
    for (const Segment* segment : current.inUse) {
        if (!segment->rest.isEmpty())
            return;
    }
    current.serverHeld = false;
    if (xcb_connection_t* connection = x11Connection()) {
        xcb_ungrab_server(connection);
        xcb_flush(connection);
    }
}

// Runs when the last image using a segment is released: the segment is kept for the next read
// while there is room.
void segmentReleased(void* info)
{
    auto* segment = static_cast<Segment*>(info);
    State& current = state();
    std::erase(current.inUse, segment);
    segment->pending = false;
    segment->rest = QRegion();
    releaseServer();
    if (current.kept.size() < kKeptLimit && segment->connection == x11Connection())
        current.kept.push_back(segment);
    else
        destroySegment(segment);
}

// Meets every page of a new buffer at once, before the server writes to it: a fault per page on
// the first write costs far more (ignored by kernels older than 5.14). Done just before the first
// read into the buffer, so that a two-step read leaves it until after its first step.
void populate(Segment& segment)
{
    if (segment.populated)
        return;
    madvise(segment.data, static_cast<size_t>(segment.bytes), MADV_POPULATE_WRITE);
    segment.populated = true;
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

// An image over a segment's memory; the segment goes back to the kept ones when the last copy of
// the image is released.
QImage imageOf(Segment* segment, QSize size)
{
    state().inUse.push_back(segment);
    return QImage(segment->data, size.width(), size.height(), size.width() * 4, QImage::Format_RGB32, segmentReleased,
                  segment);
}

// The segment whose memory an image shows, while an image holds it; null for any other image.
Segment* segmentOf(const QImage& image)
{
    const uchar* bits = image.constBits();
    if (!bits)
        return nullptr;
    for (Segment* segment : state().inUse) {
        if (segment->data == bits)
            return segment;
    }
    return nullptr;
}

// Copies rect of the root window, the windows on it included, into the segment's pixmap on the
// server, made (or made larger) first; where only is given, only its part of rect (on the root),
// the rest being left for copyRest. Sent at once, and done before anything the program asks of
// the server afterwards; waited for where the pixmap is new, so that a refusal is known.
bool copyRoot(xcb_connection_t* connection, Segment& segment, const QRect& rect, const QRegion& only = {})
{
    Display& display = state().display;
    if (!display.copyGc) {
        display.copyGc = xcb_generate_id(connection);
        const uint32_t values[] = {XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS, 0};
        xcb_create_gc(connection, display.copyGc, display.root, XCB_GC_SUBWINDOW_MODE | XCB_GC_GRAPHICS_EXPOSURES,
                      values);
    }
    const QRegion part = only.intersected(rect);
    const QRegion copied = part.isEmpty() ? QRegion(rect) : part;
    if (!part.isEmpty() && !std::exchange(state().serverHeld, true)) {
        // No other program changes the screen between the two parts (a window manager mapping
        // a window, for one): the snapshot is the screen of one moment, as a copy in one go is.
        xcb_grab_server(connection);
    }
    segment.rest = QRegion(rect).subtracted(copied).translated(-rect.topLeft());
    segment.pendingOrigin = rect.topLeft();
    const auto copy = [&](auto request, const QRect& area) {
        return request(connection, display.root, segment.pixmap, display.copyGc, static_cast<int16_t>(area.x()),
                       static_cast<int16_t>(area.y()), static_cast<int16_t>(area.x() - rect.x()),
                       static_cast<int16_t>(area.y() - rect.y()), static_cast<uint16_t>(area.width()),
                       static_cast<uint16_t>(area.height()));
    };
    const auto copyAll = [&](auto request) {
        auto cookie = copy(request, *copied.begin());
        for (auto area = copied.begin() + 1; area != copied.end(); ++area)
            copy(xcb_copy_area, *area);
        return cookie;
    };
    if (segment.pixmap && segment.pixmapSize.width() >= rect.width() && segment.pixmapSize.height() >= rect.height()) {
        // Into a pixmap the server has made already, a copy cannot fail: nothing to wait for.
        copyAll(xcb_copy_area);
        xcb_flush(connection);
        return true;
    }
    {
        if (segment.pixmap)
            xcb_free_pixmap(connection, segment.pixmap);
        const xcb_screen_t* screen = programScreen(connection);
        segment.pixmap = xcb_generate_id(connection);
        segment.pixmapSize = rect.size();
        xcb_create_pixmap(connection, screen ? screen->root_depth : 24, segment.pixmap, display.root,
                          static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height()));
    }
    xcb_generic_error_t* error = xcb_request_check(connection, copyAll(xcb_copy_area_checked));
    if (error) {
        // No room for the pixmap on the server, for one.
        std::free(error);
        xcb_free_pixmap(connection, segment.pixmap);
        segment.pixmap = 0;
        segment.pixmapSize = {};
        return false;
    }
    return true;
}

// Copies what copyRoot left of a segment's area into its pixmap, sent at once; the server is
// let go of once nothing is left.
void copyRest(xcb_connection_t* connection, Segment& segment)
{
    if (segment.rest.isEmpty())
        return;
    const QRegion rest = std::exchange(segment.rest, QRegion());
    const Display& display = state().display;
    for (const QRect& area : rest) {
        const QPoint from = segment.pendingOrigin + area.topLeft();
        xcb_copy_area(connection, display.root, segment.pixmap, display.copyGc, static_cast<int16_t>(from.x()),
                      static_cast<int16_t>(from.y()), static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                      static_cast<uint16_t>(area.width()), static_cast<uint16_t>(area.height()));
    }
    releaseServer();
    xcb_flush(connection);
}

// A read of rect of the root window begun: the connection, its display and a free segment of
// the read's size; no segment where the root cannot be read through shared memory.
struct RootRead
{
    xcb_connection_t* connection = nullptr;
    const Display* display = nullptr;
    Segment* segment = nullptr;
};

RootRead startRootRead(const QRect& rect)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || rect.isEmpty())
        return {};
    const Display& display = displayOf(connection);
    if (!display.usable || !display.rootRect.contains(rect))
        return {};
    return {connection, &display, takeSegment(connection, qsizetype(rect.width()) * rect.height() * 4)};
}

} // namespace

QImage grabX11Shared(const QRect& rect)
{
    const RootRead start = startRootRead(rect);
    if (!start.segment)
        return {};
    xcb_connection_t* connection = start.connection;
    const Display& display = *start.display;
    Segment* segment = start.segment;
    const qsizetype bytes = qsizetype(rect.width()) * rect.height() * 4;

    populate(*segment);
    xcb_generic_error_t* error = nullptr;
    xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
        connection,
        xcb_shm_get_image(connection, display.root, static_cast<int16_t>(rect.x()), static_cast<int16_t>(rect.y()),
                          static_cast<uint16_t>(rect.width()), static_cast<uint16_t>(rect.height()), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, segment->id, 0),
        &error);
    const bool read = reply && reply->size >= bytes;
    std::free(reply);
    std::free(error);
    if (!read) {
        segmentReleased(segment);
        return {};
    }
    return imageOf(segment, rect.size());
}

QImage copyX11Shared(const QRect& rect)
{
    const QRegion first = std::exchange(state().firstAreas, QRegion());
    const RootRead start = startRootRead(rect);
    Segment* segment = start.segment;
    if (!segment)
        return {};
    if (!copyRoot(start.connection, *segment, rect, first)) {
        segmentReleased(segment);
        return {};
    }
    segment->pending = true;
    segment->pendingSize = rect.size();
    return imageOf(segment, rect.size());
}

void prepareX11SharedCopy(const QRect& rect)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || rect.isEmpty())
        return;
    const Display& display = displayOf(connection);
    if (!display.usable || !display.rootRect.contains(rect))
        return;
    const qsizetype bytes = qsizetype(rect.width()) * rect.height() * 4;
    for (const Segment* segment : state().kept) {
        if (segment->bytes >= bytes && segment->pixmapSize.width() >= rect.width()
            && segment->pixmapSize.height() >= rect.height())
            return;
    }
    if (state().kept.size() >= kKeptLimit)
        return;
    Segment* segment = createSegment(connection, bytes);
    if (!segment)
        return;
    // The server meets the pixmap's memory and the buffer's pages once, now: its first copy into
    // either costs several times a later one. The program's side of the buffer is left alone, so
    // that its pages count for the program only once a read needs them.
    if (!copyRoot(connection, *segment, rect)) {
        destroySegment(segment);
        return;
    }
    xcb_discard_reply(connection,
                      xcb_shm_get_image(connection, segment->pixmap, 0, 0, static_cast<uint16_t>(rect.width()),
                                        static_cast<uint16_t>(rect.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                        segment->id, 0)
                          .sequence);
    xcb_flush(connection);
    state().kept.push_back(segment);
}

bool finishSharedGrab(const QImage& image)
{
    Segment* segment = segmentOf(image);
    if (!segment || !segment->pending)
        return true;
    segment->pending = false;
    xcb_connection_t* connection = x11Connection();
    if (connection != segment->connection)
        return false;
    const QSize size = segment->pendingSize;
    copyRest(connection, *segment);
    populate(*segment);
    xcb_generic_error_t* error = nullptr;
    xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
        connection,
        xcb_shm_get_image(connection, segment->pixmap, 0, 0, static_cast<uint16_t>(size.width()),
                          static_cast<uint16_t>(size.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment->id, 0),
        &error);
    const bool read = reply && reply->size >= qsizetype(size.width()) * size.height() * 4;
    std::free(reply);
    std::free(error);
    return read;
}

QImage readSharedGrabPart(const QImage& image, const QRect& area)
{
    Segment* segment = segmentOf(image);
    xcb_connection_t* connection = x11Connection();
    if (!segment || !segment->pending || connection != segment->connection || area.isEmpty()
        || !QRect(QPoint(0, 0), segment->pendingSize).contains(area))
        return {};
    if (segment->rest.intersects(area))
        copyRest(connection, *segment);
    return readDrawableArea(segment->pixmap, area);
}

QImage readDrawableArea(quint32 drawable, const QRect& area)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !drawable || area.isEmpty())
        return {};
    const auto hostOrder = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (xcb_get_setup(connection)->image_byte_order != hostOrder)
        return {};
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<int16_t>(area.x()),
                      static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                      static_cast<uint16_t>(area.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    QImage image;
    const qsizetype lineBytes = qsizetype(area.width()) * 4;
    if (reply->depth == 24 && xcb_get_image_data_length(reply) == lineBytes * area.height()) {
        image = QImage(area.size(), QImage::Format_RGB32);
        const uint8_t* data = xcb_get_image_data(reply);
        for (int y = 0; y < area.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::memcpy(line, data + y * lineBytes, static_cast<size_t>(lineBytes));
            // The byte above the colour is padding, whatever the server left in it.
            for (int x = 0; x < area.width(); ++x)
                line[x] |= 0xff000000u;
        }
    }
    std::free(reply);
    return image;
}

void setSharedCopyFirstAreas(const QRegion& areas) { state().firstAreas = areas; }

bool copySharedGrabRest()
{
    xcb_connection_t* connection = x11Connection();
    bool copied = false;
    for (Segment* segment : state().inUse) {
        if (segment->connection == connection && !segment->rest.isEmpty()) {
            copyRest(connection, *segment);
            copied = true;
        }
    }
    return copied;
}

bool sharedCopyCovers(const QRect& area)
{
    for (const Segment* segment : state().inUse) {
        if (segment->rest.translated(segment->pendingOrigin).intersects(area))
            return false;
    }
    return true;
}

bool sharedGrabPending(const QImage& image)
{
    const Segment* segment = segmentOf(image);
    return segment && segment->pending;
}

quint32 serverCopyOf(const QImage& image)
{
    const Segment* segment = segmentOf(image);
    if (!segment || !segment->pixmap || segment->connection != x11Connection())
        return 0;
    return segment->pixmap;
}

int x11ScreenNumber()
{
    int screenNumber = 0;
    char* host = nullptr;
    int displayNumber = 0;
    if (xcb_parse_display(nullptr, &host, &displayNumber, &screenNumber) == 0)
        screenNumber = 0;
    std::free(host);
    return screenNumber;
}

void releaseSharedGrabBuffer()
{
    for (Segment* segment : std::exchange(state().kept, {}))
        destroySegment(segment);
    if (Segment* put = std::exchange(state().put, nullptr))
        destroySegment(put);
}

bool putImageShared(quint32 drawable, quint32 gc, const QImage& image)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || image.isNull() || image.format() != QImage::Format_RGB32)
        return false;
    const Display& display = displayOf(connection);
    if (!display.usable)
        return false;
    const qsizetype bytes = qsizetype(image.width()) * image.height() * 4;
    State& current = state();
    // Two pictures' room, used in turn: the server may not have copied the last one yet.
    if (!current.put || current.put->bytes < 2 * bytes) {
        if (current.put)
            destroySegment(std::exchange(current.put, nullptr));
        current.put = createSegment(connection, 2 * bytes);
        if (!current.put)
            return false;
        populate(*current.put);
    }
    current.putHalf = !current.putHalf;
    const qsizetype offset = current.putHalf ? bytes : 0;
    uchar* data = current.put->data + offset;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(data + qsizetype(y) * image.width() * 4, image.constScanLine(y), size_t(image.width()) * 4);
    xcb_shm_put_image(connection, drawable, gc, static_cast<uint16_t>(image.width()),
                      static_cast<uint16_t>(image.height()), 0, 0, static_cast<uint16_t>(image.width()),
                      static_cast<uint16_t>(image.height()), 0, 0, 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, current.put->id,
                      static_cast<uint32_t>(offset));
    return true;
}

void setSharedGrabFilesAllowed(bool allowed) { filesAllowed() = allowed; }

qsizetype keptSharedGrabBytes()
{
    qsizetype bytes = 0;
    for (const Segment* segment : state().kept)
        bytes += segment->bytes;
    return bytes;
}

} // namespace tintwell
