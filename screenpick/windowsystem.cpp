#include "screenpick/windowsystem.h"

#include "screenpick/sharedgrab.h"
#include "surface/platform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tintwell {

namespace {

// Takes a window of the program's own off the screen, where it shows.
void unmapShown(quint32 window, bool& shown)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !shown)
        return;
    xcb_unmap_window(connection, window);
    xcb_flush(connection);
    shown = false;
}

const xcb_screen_t* firstRoot(xcb_connection_t* connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
}

// Sends image to drawable at at in as few requests as the server takes.
void putInRequests(xcb_connection_t* connection, xcb_drawable_t drawable, xcb_gcontext_t gc, const QImage& image,
                   QPoint at, uint8_t depth)
{
    const int lineBytes = image.width() * 4;
    const int requestBytes =
        static_cast<int>(std::min<uint32_t>(xcb_get_maximum_request_length(connection), 1u << 20) * 4);
    const int linesPerRequest = std::max(1, (requestBytes - 64) / lineBytes);
    for (int top = 0; top < image.height(); top += linesPerRequest) {
        const int lines = std::min(linesPerRequest, image.height() - top);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, static_cast<uint16_t>(image.width()),
                      static_cast<uint16_t>(lines), static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y() + top), 0,
                      depth, static_cast<uint32_t>(lines * lineBytes), image.constScanLine(top));
    }
}

// The atom of name; none where the server cannot be asked. Atoms live as long as the server.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The 32-bit values of a window's property of type, as many as it holds up to count.
std::vector<quint32> propertyValues(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type, uint32_t count)
{
    std::vector<quint32> values;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, count), nullptr);
    if (reply && reply->type == type && reply->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

} // namespace

// Makes the window over parent, or fits the one there is to size; false off X11.
bool Backdrop::place(QWindow* parent, QSize size)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !parent || size.isEmpty())
        return false;
    const auto parentId = static_cast<xcb_window_t>(parent->winId());
    const uint16_t width = static_cast<uint16_t>(size.width());
    const uint16_t height = static_cast<uint16_t>(size.height());
    if (m_parent != parentId) {
        // The first show, or the parent's window was made anew (the old one took this one with it).
        m_window = xcb_generate_id(connection);
        m_parent = parentId;
        m_shown = false;
        m_empty = true;
        m_pixmapChecked = false;
        // No events selected, so that pointer and key events go on to the parent.
        const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_GRAVITY_NORTH_WEST};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, parentId, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_BIT_GRAVITY,
                          values);
        const uint32_t below[] = {XCB_STACK_MODE_BELOW};
        xcb_configure_window(connection, m_window, XCB_CONFIG_WINDOW_STACK_MODE, below);
    } else {
        const uint32_t extent[] = {width, height};
        xcb_configure_window(connection, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, extent);
    }
    return true;
}

bool Backdrop::show(QWindow* parent, quint32 pixmap, QSize size)
{
    xcb_connection_t* connection = x11Connection();
    if (!pixmap || !place(parent, size)) {
        hide();
        return false;
    }
    if (!m_pixmapChecked) {
        // A pixmap of another depth than the parent's window is refused; asked once a window.
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_change_window_attributes_checked(connection, m_window, XCB_CW_BACK_PIXMAP, &pixmap));
        if (error) {
            std::free(error);
            xcb_destroy_window(connection, m_window);
            xcb_flush(connection);
            m_window = 0;
            m_parent = 0;
            m_shown = false;
            return false;
        }
        m_pixmapChecked = true;
    } else {
        xcb_change_window_attributes(connection, m_window, XCB_CW_BACK_PIXMAP, &pixmap);
    }
    // Painted anew where it shows already, unless it shows the screen as it froze, which these
    // pixels are; nothing happens while the parent is hidden.
    if (m_shown && !m_empty)
        xcb_clear_area(connection, 0, m_window, 0, 0, 0, 0);
    m_empty = false;
    if (!m_shown)
        xcb_map_window(connection, m_window);
    m_shown = true;
    // Sent with the showing of the parent, which follows.
    return true;
}

bool Backdrop::showEmpty(QWindow* parent, QSize size)
{
    if (!place(parent, size)) {
        hide();
        return false;
    }
    xcb_connection_t* connection = x11Connection();
    const uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(connection, m_window, XCB_CW_BACK_PIXMAP, &none);
    m_empty = true;
    if (!m_shown)
        xcb_map_window(connection, m_window);
    m_shown = true;
    return true;
}

void Backdrop::hide() { unmapShown(m_window, m_shown); }

bool Pane::show(QWindow* parent, const QImage& picture, QPoint place)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !parent || picture.isNull() || picture.format() != QImage::Format_RGB32) {
        hide();
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const auto parentId = static_cast<xcb_window_t>(parent->winId());
    const QSize size = picture.size();
    if (m_parent != parentId) {
        // The first show, or the parent's window was made anew and took this one with it.
        m_window = xcb_generate_id(connection);
        m_parent = parentId;
        m_shown = false;
        m_size = {};
        const uint32_t values[] = {XCB_BACK_PIXMAP_NONE};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, parentId, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP, values);
        if (!m_gc) {
            m_gc = xcb_generate_id(connection);
            xcb_create_gc(connection, m_gc, screen->root, 0, nullptr);
        }
    }
    if (m_size != size) {
        if (m_pixmap)
            xcb_free_pixmap(connection, m_pixmap);
        m_pixmap = xcb_generate_id(connection);
        m_size = size;
        xcb_create_pixmap(connection, screen->root_depth, m_pixmap, screen->root, static_cast<uint16_t>(size.width()),
                          static_cast<uint16_t>(size.height()));
        xcb_change_window_attributes(connection, m_window, XCB_CW_BACK_PIXMAP, &m_pixmap);
    }
    // Through shared memory where the server offers it, else in as few requests as it takes.
    if (!putImageShared(m_pixmap, m_gc, picture))
        putInRequests(connection, m_pixmap, m_gc, picture, QPoint(0, 0), screen->root_depth);
    const uint32_t geometry[] = {static_cast<uint32_t>(place.x()), static_cast<uint32_t>(place.y()),
                                 static_cast<uint32_t>(size.width()), static_cast<uint32_t>(size.height()),
                                 XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection, m_window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT
                             | XCB_CONFIG_WINDOW_STACK_MODE,
                         geometry);
    if (m_shown)
        xcb_clear_area(connection, 0, m_window, 0, 0, 0, 0);
    else
        xcb_map_window(connection, m_window);
    m_shown = true;
    xcb_flush(connection);
    return true;
}

Pane::~Pane()
{
    // The window goes with its parent; the pixmap and the context are this program's to free.
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    if (m_pixmap)
        xcb_free_pixmap(connection, m_pixmap);
    if (m_gc)
        xcb_free_gc(connection, m_gc);
}

void Pane::hide() { unmapShown(m_window, m_shown); }

void setTransientFor(QWindow* window, QWindow* parent)
{
    if (!window)
        return;
    xcb_connection_t* connection = x11Connection();
    // Qt writes the property only when a window is mapped; a window manager follows a change of
    // it on a shown window as well.
    window->setTransientParent(parent);
    if (!connection || !window->handle())
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (parent) {
        const auto parentId = static_cast<xcb_window_t>(parent->winId());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &parentId);
    } else {
        xcb_delete_property(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    xcb_flush(connection);
}

void skipTaskbar(QWindow* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || window->isVisible())
        return;
    // Asked once.
    static const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    static const xcb_atom_t skip[] = {atomNamed(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                      atomNamed(connection, "_NET_WM_STATE_SKIP_PAGER")};
    // Qt adds its own states to these when it shows the window.
    // Sent with the showing, which follows on the same connection.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), state,
                        XCB_ATOM_ATOM, 32, 2, skip);
}

bool mappingFreezesScreen()
{
    xcb_connection_t* connection = x11Connection();
    // Under Xwayland the compositor shows every window from a picture of its own.
    if (!connection || onXWayland())
        return false;
    // A compositing manager owns the selection _NET_WM_CM_S<screen number>.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11ScreenNumber());
    // The atom lives as long as the server; asked once a connection.
    static xcb_connection_t* askedOn = nullptr;
    static xcb_atom_t selection = XCB_ATOM_NONE;
    if (askedOn != connection) {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
        selection = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        askedOn = connection;
    }
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool composited = !owner || owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return !composited;
}

QImage readScreenArea(const QRect& device)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || device.isEmpty())
        return {};
    const xcb_screen_t* screen = firstRoot(connection);
    if (!screen || !QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels).contains(device))
        return {};
    return readDrawableArea(screen->root, device);
}

void putPixels(quint32 drawable, const QImage& image, QPoint at)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !drawable || image.isNull() || image.format() != QImage::Format_RGB32)
        return;
    const xcb_screen_t* screen = firstRoot(connection);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, drawable, 0, nullptr);
    putInRequests(connection, drawable, gc, image, at, screen->root_depth);
    xcb_free_gc(connection, gc);
    xcb_flush(connection);
}

std::optional<QPoint> windowOrigin(const QWindow* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !window->handle())
        return std::nullopt;
    const xcb_screen_t* screen = firstRoot(connection);
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection,
        xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window->winId()), screen->root, 0, 0), nullptr);
    if (!reply)
        return std::nullopt;
    const QPoint origin(reply->dst_x, reply->dst_y);
    std::free(reply);
    return origin;
}

QMargins frameExtents(const QWindow* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !window->handle())
        return {};
    static const xcb_atom_t extents = atomNamed(connection, "_NET_FRAME_EXTENTS");
    const std::vector<quint32> sides =
        propertyValues(connection, static_cast<xcb_window_t>(window->winId()), extents, XCB_ATOM_CARDINAL, 4);
    if (sides.size() != 4)
        return {};
    // Left, right, top, bottom.
    return QMargins(static_cast<int>(sides[0]), static_cast<int>(sides[2]), static_cast<int>(sides[1]),
                    static_cast<int>(sides[3]));
}

bool keptInPlace(const QWindow* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !window->handle())
        return false;
    static const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    static const xcb_atom_t across = atomNamed(connection, "_NET_WM_STATE_MAXIMIZED_HORZ");
    static const xcb_atom_t down = atomNamed(connection, "_NET_WM_STATE_MAXIMIZED_VERT");
    static const xcb_atom_t fullScreen = atomNamed(connection, "_NET_WM_STATE_FULLSCREEN");
    const std::vector<quint32> states =
        propertyValues(connection, static_cast<xcb_window_t>(window->winId()), state, XCB_ATOM_ATOM, 32);
    const auto has = [&states](xcb_atom_t atom) {
        return atom != XCB_ATOM_NONE && std::find(states.begin(), states.end(), atom) != states.end();
    };
    return has(fullScreen) || (has(across) && has(down));
}

bool minimiseWindow(const QWindow* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !window->handle())
        return false;
    static const xcb_atom_t changeState = atomNamed(connection, "WM_CHANGE_STATE");
    if (changeState == XCB_ATOM_NONE)
        return false;
    // The request a window manager takes from a program that minimises its window: a message to
    // the root asking for the iconic state (3).
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = changeState;
    message.data.data32[0] = 3;
    xcb_send_event(connection, 0, firstRoot(connection)->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

void restoreMinimised(const QWindow* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !window->handle())
        return;
    // A minimised window comes back as its program maps it again; the window manager keeps
    // everything else as it was.
    xcb_map_window(connection, static_cast<xcb_window_t>(window->winId()));
    xcb_flush(connection);
}

bool isWindowViewable(const QWindow* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !window->handle())
        return false;
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window->winId())), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

bool warpPointer(QPoint device)
{
    if (xcb_connection_t* connection = x11Connection()) {
        const xcb_screen_t* screen = firstRoot(connection);
        if (!screen)
            return false;
        // The root window's coordinates are the desktop's device pixels.
        xcb_warp_pointer(connection, XCB_NONE, screen->root, 0, 0, 0, 0, static_cast<int16_t>(device.x()),
                         static_cast<int16_t>(device.y()));
        xcb_flush(connection);
        return true;
    }
    if (onWayland())
        return false;
    QCursor::setPos(device);
    return true;
}

} // namespace tintwell
