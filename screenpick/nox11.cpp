// What the screen pick asks of X11, in a build without libxcb and libxcb-shm: every answer is the
// one these give off X11. The desktop is read through Qt, and the window system's own stacking
// keeps windows in front.

#include "screenpick/sharedgrab.h"
#include "screenpick/windowsystem.h"
#include "surface/platform.h"

#include <QCursor>
#include <QImage>
#include <QRect>
#include <QWindow>

namespace tintwell {

// Answers the screen pick's X11 questions without talking to an X server. Most functions return a
// null image, false, zero or nothing, so a caller learns that no shared copy, backdrop or pane
// came about. Only setting a transient parent and moving the pointer do real work, both through
// Qt. Nothing here keeps state, so the calls may come in any order.
QImage grabX11Shared(const QRect&) { return {}; }

QImage copyX11Shared(const QRect&) { return {}; }

void prepareX11SharedCopy(const QRect&) {}

// True for whatever image is given: sharedGrabPending is false throughout, so there is never a
// rest to wait for.
bool finishSharedGrab(const QImage&) { return true; }

QImage readSharedGrabPart(const QImage&, const QRect&) { return {}; }

QImage readDrawableArea(quint32, const QRect&) { return {}; }

void setSharedCopyFirstAreas(const QRegion&) {}

bool copySharedGrabRest() { return false; }

bool sharedCopyCovers(const QRect&) { return true; }

bool sharedGrabPending(const QImage&) { return false; }

quint32 serverCopyOf(const QImage&) { return 0; }

bool putImageShared(quint32, quint32, const QImage&) { return false; }

int x11ScreenNumber() { return 0; }

void releaseSharedGrabBuffer() {}

qsizetype keptSharedGrabBytes() { return 0; }

void setSharedGrabFilesAllowed(bool) {}

bool Backdrop::show(QWindow*, quint32, QSize) { return false; }

bool Backdrop::showEmpty(QWindow*, QSize) { return false; }

void Backdrop::hide() {}

bool Backdrop::place(QWindow*, QSize) { return false; }

Pane::~Pane() = default;

bool Pane::show(QWindow*, const QImage&, QPoint) { return false; }

void Pane::hide() {}

void setTransientFor(QWindow* window, QWindow* parent)
{
    // A null window is ignored, while a null parent is passed on and clears the transient parent.
    if (window)
        window->setTransientParent(parent);
}

void skipTaskbar(QWindow*) {}

bool mappingFreezesScreen() { return false; }

QImage readScreenArea(const QRect&) { return {}; }

void putPixels(quint32, const QImage&, QPoint) {}

// An empty optional rather than QPoint(0, 0), which would pass for a real position at the
// desktop's corner.
std::optional<QPoint> windowOrigin(const QWindow*) { return std::nullopt; }

QMargins frameExtents(const QWindow*) { return {}; }

bool keptInPlace(const QWindow*) { return false; }

bool minimiseWindow(const QWindow*) { return false; }

void restoreMinimised(const QWindow*) {}

bool isWindowViewable(const QWindow*) { return false; }

bool warpPointer(QPoint device)
{
    // A Wayland client cannot place the pointer freely through Qt, so false is returned before
    // setPos is tried.
    if (onWayland())
        return false;
    QCursor::setPos(device);
    return true;
}

} // namespace tintwell
