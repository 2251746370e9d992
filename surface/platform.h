#pragma once

// Which window system the program runs on, and what follows from it: the one place that asks Qt
// for its platform, the session's desktop and the X server's kind. The skin, the screen pick and
// the command line ask here, each for what it needs to know.

#include <QString>

struct xcb_connection_t;

namespace tintwell {

/// True for the names of Qt's Wayland platforms ("wayland", "wayland-egl").
bool isWaylandPlatform(const QString& platformName);

/// True when the program runs as a Wayland client.
bool onWayland();

/// True for the platforms that draw into memory alone and show no screen ("offscreen",
/// "minimal"): nothing drawn there is ever seen.
bool showsNoScreen();

/// The name Qt gives the platform, for messages.
QString platformName();

/// The program's own connection to the X server; null off X11 (and where the build has no X11).
xcb_connection_t* x11Connection();

/// Whether the program runs on X11 served by Xwayland, a Wayland compositor's X server: there a
/// read of the screen through X shows only the program's own windows and black elsewhere, so
/// the screen is read the Wayland way. False off X11. Asked of the server once a connection.
bool onXWayland();

/// True when the session's desktop list (XDG_CURRENT_DESKTOP, "ubuntu:GNOME") names GNOME.
bool onGnome();

/// True when the desktop is captured by asking the compositor: on a platform whose name starts
/// with "wayland", or whenever forced is exactly "portal" (the value of TINTWELL_SCREEN_CAPTURE).
bool usesPortal(const QString& platformName, const QString& forced);

/// usesPortal for this program's platform and environment, read at each call; true under
/// Xwayland as well, whose X server cannot read the compositor's screen.
bool portalCaptureWanted();

/// True when TINTWELL_SCREEN_CAPTURE is exactly "portal": the desktop portal pictures the
/// desktop even where the compositor's outputs could be read directly.
bool portalCaptureForced();

} // namespace tintwell
