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
// have been released, each with the pixmap on the server that a two-step read copies into.

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QtGlobal>

namespace tintwell {

/// The device pixels of rect on the root window of the program's X display, as an RGB32 image
/// whose pixels live in the shared buffer until the image (and every copy of it) is released.
/// A null image when the program is not on X11, the server offers no shared memory (a display
/// on another machine, for one), the screen's pixels are not 32-bit xRGB in the host's byte
/// order, or rect is empty or reaches outside the root window.
QImage grabX11Shared(const QRect& rect);

/// grabX11Shared in two steps, so that the read does not hold up what follows it: the pixels of
/// rect are copied now into a pixmap kept on the X server (serverCopyOf tells it), which the server
/// does before anything the program asks of it afterwards, and come into the image's memory only once finishSharedGrab is called. Until
/// then the image's pixels are undefined. A null image where grabX11Shared gives none, or where
/// the server has no room for the pixmap.
QImage copyX11Shared(const QRect& rect);

/// Makes ready, ahead of a first copyX11Shared of rect, a kept buffer of its size and the pixmap
/// on the X server that the copy goes to, each met once by the server, so that the read finds
/// them as a later read finds those an earlier one kept; they are let go of with the others
/// (releaseSharedGrabBuffer). Nothing where a kept buffer serves already, where the room for kept
/// buffers is full, or where copyX11Shared gives no image.
void prepareX11SharedCopy(const QRect& rect);

/// Reads the pixels of an image from copyX11Shared into its memory, once; true for any other image
/// and for one already read. False when the read failed, which leaves the pixels undefined.
bool finishSharedGrab(const QImage& image);

/// The pixels of area (inside image) of an image from copyX11Shared whose pixels have not been
/// read yet, read from the X server's copy alone, as an RGB32 image of area's size; the image's
/// own pixels stay to be read by finishSharedGrab. A null image for any other image, and where
/// the read failed.
QImage readSharedGrabPart(const QImage& image, const QRect& area);

/// What area of drawable (a window, the root window among them, or a pixmap of the root's depth)
/// holds, read through the connection itself as an RGB32 image of area's size, its padding byte
/// opaque: for so few pixels as a magnifier shows, sooner than through shared memory. A null image
/// off X11, where the server's pixels are not 24-bit colour in 32-bit words of the host's byte
/// order, and where the read fails (area reaching past drawable, for one).
QImage readDrawableArea(quint32 drawable, const QRect& area);

/// Makes the next copyX11Shared copy only its part of areas (on the root window) now, so that
/// what the program shows next (drawn there, or read from there with readSharedGrabPart) does not
/// wait for the server to copy the whole of it; the rest is copied by copySharedGrabRest, and at
/// the latest before any read of it. Empty areas copy the whole, as without this.
void setSharedCopyFirstAreas(const QRegion& areas);

/// Copies the rest of every copy that setSharedCopyFirstAreas made copy in part, as the root shows
/// it now: before anything the program draws later. Whether there was a rest to copy.
bool copySharedGrabRest();

/// Whether nothing of area (on the root window) is left to copy for a held image: what shows there
/// may change without reaching the image.
bool sharedCopyCovers(const QRect& area);

/// Whether image is from copyX11Shared and its pixels have not been read yet.
bool sharedGrabPending(const QImage& image);

/// The pixmap on the X server that holds the pixels of an image from copyX11Shared, from its
/// top-left on, while the image (or a copy of it) is held; 0 for any other image. The pixmap
/// may be larger than the image.
quint32 serverCopyOf(const QImage& image);

/// Sends image (RGB32) to the top-left of drawable on the X server through memory shared with it,
/// so that its pixels do not travel through the connection; gc draws it. For small pictures sent
/// often (the magnifier's): a buffer for two of them is kept, used in turn, and let go of with the
/// others. False where the server offers no shared memory, and nothing is sent.
bool putImageShared(quint32 drawable, quint32 gc, const QImage& image);

/// The number of the X screen the program runs on, from the display name as a connection reads
/// it; 0 when the name gives none.
int x11ScreenNumber();

/// Lets go of the buffers kept for the next read; a buffer still used by an image goes with it.
void releaseSharedGrabBuffer();

/// The size of the buffers kept for the next read, 0 when none is kept.
qsizetype keptSharedGrabBytes();

/// Whether new buffers may be handed to the server as anonymous files (MIT-SHM 1.2, the default
/// where the server offers it); false makes them System V segments, as for older servers. Kept
/// buffers stay as they are.
void setSharedGrabFilesAllowed(bool allowed);

} // namespace tintwell
