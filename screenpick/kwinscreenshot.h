#pragma once

// Desktop capture through KWin's own screenshot interface (org.kde.KWin.ScreenShot2 on the
// session bus), which KDE's screenshot tool uses too: the whole workspace in its native device
// pixels, without the pointer, with no dialog, no flash and no file. KWin answers only programs
// whose installed desktop file, matched by the absolute path of the program in Exec=, lists the
// interface in X-KDE-DBUS-Restricted-Interfaces.

#include "screenpick/portalscreenshot.h"

#include <chrono>

namespace tintwell {

/// True when KWin's ScreenShot2 interface is on the session bus.
bool kwinScreenshotOffered();

/// The whole workspace as an RGB32 picture in device pixels, without the pointer; waits at most
/// timeout, blocking the calling thread (run it off the GUI thread). On failure the image is null: PortalMissing (no KWin on the bus), PortalRefused (KWin
/// does not authorise this program), TimedOut, Unreadable (the pixels could not be read).
PortalShot captureKWinWorkspace(std::chrono::milliseconds timeout);

} // namespace tintwell
