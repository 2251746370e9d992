#include "screenpick/windowsystem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace tintwell {

namespace {

xcb_connection_t* x11Connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

bool Backdrop::show(QWindow* parent, quint32 pixmap, QSize size)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !parent || !pixmap || size.isEmpty()) {
        hide();
        return false;
    }
    const auto parentId = static_cast<xcb_window_t>(parent->winId());
    const uint16_t width = static_cast<uint16_t>(size.width());
    const uint16_t height = static_cast<uint16_t>(size.height());
    if (m_parent != parentId) {
        // The first show, or the parent's window was made anew (the old one took this one with it).
        m_window = xcb_generate_id(connection);
        m_parent = parentId;
        m_shown = false;
        // No events selected, so that pointer and key events go on to the parent.
        const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, XCB_GRAVITY_NORTH_WEST};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, parentId, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_BIT_GRAVITY,
                          values);
        const uint32_t below[] = {XCB_STACK_MODE_BELOW};
        xcb_configure_window(connection, m_window, XCB_CONFIG_WINDOW_STACK_MODE, below);
        // A pixmap of another depth than the parent's window is refused; asked once.
        xcb_generic_error_t* error = xcb_request_check(
            connection, xcb_change_window_attributes_checked(connection, m_window, XCB_CW_BACK_PIXMAP, &pixmap));
        if (error) {
            std::free(error);
            xcb_destroy_window(connection, m_window);
            xcb_flush(connection);
            m_window = 0;
            m_parent = 0;
            return false;
        }
    } else {
        xcb_change_window_attributes(connection, m_window, XCB_CW_BACK_PIXMAP, &pixmap);
        const uint32_t extent[] = {width, height};
        xcb_configure_window(connection, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, extent);
        // Painted anew where it shows already; nothing happens while the parent is hidden.
        xcb_clear_area(connection, 0, m_window, 0, 0, 0, 0);
    }
    if (!m_shown)
        xcb_map_window(connection, m_window);
    m_shown = true;
    xcb_flush(connection);
    return true;
}

void Backdrop::hide()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !m_window || !m_shown)
        return;
    xcb_unmap_window(connection, m_window);
    xcb_flush(connection);
    m_shown = false;
}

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
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                            32, 1, &parentId);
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
    const auto atomOf = [connection](const char* name) {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    };
    // Atoms live as long as the server; asked once.
    static const xcb_atom_t state = atomOf("_NET_WM_STATE");
    static const xcb_atom_t skip[] = {atomOf("_NET_WM_STATE_SKIP_TASKBAR"), atomOf("_NET_WM_STATE_SKIP_PAGER")};
    // Qt adds its own states to these when it shows the window.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), state,
                        XCB_ATOM_ATOM, 32, 2, skip);
    xcb_flush(connection);
}

void dropProcessId(QWindow* child)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !child || !child->handle())
        return;
    static const xcb_atom_t pidAtom = [connection] {
        const char* name = "_NET_WM_PID";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }();
    if (pidAtom != XCB_ATOM_NONE)
        xcb_delete_property(connection, static_cast<xcb_window_t>(child->winId()), pidAtom);
}

bool warpPointer(QPoint device)
{
    if (xcb_connection_t* connection = x11Connection()) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        if (!screen)
            return false;
        // The root window's coordinates are the desktop's device pixels.
        xcb_warp_pointer(connection, XCB_NONE, screen->root, 0, 0, 0, 0, static_cast<int16_t>(device.x()),
                         static_cast<int16_t>(device.y()));
        xcb_flush(connection);
        return true;
    }
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        return false;
    QCursor::setPos(device);
    return true;
}

} // namespace tintwell
