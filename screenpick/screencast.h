#pragma once

// Desktop capture through the desktop portal's screen cast, for desktops whose Screenshot portal
// flashes the screen (GNOME): one frame of each monitor, without the pointer, read from the
// PipeWire stream that the portal hands over, and the stream closed again.
//
// The first capture asks the person, in the desktop's own dialog, to share the screen; the grant
// is kept (the portal's restore token, in Tintwell's config folder), so later captures ask
// nothing.

#include "screenpick/portalscreenshot.h"

#include <chrono>

namespace tintwell {

/// True when the session bus offers the portal's ScreenCast interface with monitors as sources
/// and the pointer left out of the picture.
bool screenCastOffered();

/// The whole desktop through the portal's screen cast: every shared monitor's first frame laid
/// where the portal says the monitor lies, as an RGB32 picture, without the pointer, and where
/// the pointer was when the compositor tells it. Blocks the calling thread (run it off the GUI
/// thread) at most timeout, or two minutes where no
/// grant is kept and the person is asked first. On failure the image is null: PortalMissing (no
/// ScreenCast portal, no PipeWire), ShareDeclined (the person cancelled the dialog),
/// PortalRefused (any other refusal), TimedOut, Unreadable (no frame could be read).
PortalShot captureScreenCast(std::chrono::milliseconds timeout);

} // namespace tintwell
