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
