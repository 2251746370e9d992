#pragma once

// Reading the X server's screen straight into memory shared with the server (its MIT-SHM
// extension). A plain read sends every pixel through the connection and copies it twice more
// on the way; here the server writes the pixels once, where the picture will read them.
//
// The memory is an anonymous file handed to the server where it takes one (MIT-SHM 1.2), so no
// named segment ever exists that a killed program could leave behind; a System V segment, removed
// as soon as the server has attached it, where it does not.
//
// Fresh shared memory costs a page fault per page on both sides of the connection, so a few
// buffers (one per monitor read) are kept for the next read once the pictures made from them
// have been released.

#include <QImage>
#include <QRect>
#include <QtGlobal>

namespace tintwell::ScreenAPI {

/// The device pixels of rect on the root window of the program's X display, as an RGB32 image
/// whose pixels live in the shared buffer until the image (and every copy of it) is released.
/// A null image when the program is not on X11, the server offers no shared memory (a display
/// on another machine, for one), the screen's pixels are not 32-bit xRGB in the host's byte
/// order, or rect is empty or reaches outside the root window.
QImage GrabX11Shared(const QRect& rect);

/// Lets go of the buffers kept for the next read; a buffer still used by an image goes with it.
void ReleaseSharedGrabBuffer();

/// The size of the buffers kept for the next read, 0 when none is kept.
qsizetype KeptSharedGrabBytes();

/// Whether new buffers may be handed to the server as anonymous files (MIT-SHM 1.2, the default
/// where the server offers it); false makes them System V segments, as for older servers. Kept
/// buffers stay as they are.
void setSharedGrabFilesAllowed(bool allowed);

} // namespace tintwell::ScreenAPI
