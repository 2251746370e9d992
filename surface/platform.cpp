/*
 * Works out the window system from Qt's platform name, two environment variables and the X server
 * itself. portalCaptureWanted passes the platform name and the environment to usesPortal, then
 * falls back on onXWayland, which goes through x11Connection. Only onXWayland keeps state between
 * calls: its last answer and the connection it came from.
 */
#include "surface/platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#ifdef TINTWELL_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

using namespace Qt::StringLiterals;

namespace tintwell {

namespace {

// Xwayland names its monitors XWAYLAND0, XWAYLAND1, ..., and from version 23 offers an extension
// of that name too; no other X server does either.
constexpr char kXWaylandName[] = "XWAYLAND";

} // namespace

bool isWaylandPlatform(const QString& platformName) { return platformName.startsWith(u"wayland"_s); }

bool onWayland() { return isWaylandPlatform(QGuiApplication::platformName()); }

bool showsNoScreen()
{
    const QString name = QGuiApplication::platformName();
    return name == u"offscreen"_s || name == u"minimal"_s;
}

QString platformName() { return QGuiApplication::platformName(); }

xcb_connection_t* x11Connection()
{
#ifdef TINTWELL_HAVE_XCB
    // Null before the application object exists, and on platforms other than X11.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
#else
    return nullptr;
#endif
}

bool onXWayland()
{
#ifdef TINTWELL_HAVE_XCB
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return false;
    static xcb_connection_t* askedOn = nullptr;
    static bool xwayland = false;
    // The connection is not null here, so the first call asks the server.
    if (askedOn != connection) {
        // The length leaves out the terminating zero: 9 - 1 = 8. The call waits for the reply,
        // which the caller must free; a null reply counts as no extension.
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, sizeof kXWaylandName - 1, kXWaylandName), nullptr);
        xwayland = reply && reply->present;
        std::free(reply);
        for (const QScreen* screen : QGuiApplication::screens())
            xwayland = xwayland || screen->name().startsWith(QLatin1String(kXWaylandName));
        askedOn = connection;
    }
    return xwayland;
#else
    return false;
#endif
}

bool onGnome()
{
    // Whole entries are compared, so "ubuntu:GNOME" matches but "GNOME-Classic" alone does not; an
    // unset variable gives false.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':');
    return desktops.contains(u"GNOME"_s, Qt::CaseInsensitive);
}

bool usesPortal(const QString& platformName, const QString& forced)
{
    return isWaylandPlatform(platformName) || forced == u"portal"_s;
}

bool portalCaptureWanted()
{
    return usesPortal(QGuiApplication::platformName(), qEnvironmentVariable("TINTWELL_SCREEN_CAPTURE")) || onXWayland();
}

bool portalCaptureForced() { return qEnvironmentVariable("TINTWELL_SCREEN_CAPTURE") == u"portal"_s; }

} // namespace tintwell
