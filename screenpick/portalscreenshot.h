#pragma once

// Desktop capture through the desktop portal, for sessions where Qt's own screen read cannot see
// the desktop (a Wayland session, or an X server under Wayland whose read shows black).
//
// The portal's Screenshot call is asked over the session bus, without any dialog; the answer
// arrives as a Response signal on a request object, and names a file holding the picture. The
// wait runs an event loop of its own on the calling thread, which is why a pick asks the portal
// from a thread of its own (CaptureBackend): the program's windows go on answering meanwhile.
//
// When the portal cannot give a picture, the reason comes back with the capture.

#include "screenpick/screenapi.h"
#include "surface/platform.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <chrono>
#include <optional>

namespace tintwell {

/// How long a capture waits for the portal by default, the call and its answer together.
inline constexpr std::chrono::milliseconds kPortalTimeout{30000};

/// What one portal request gave: the picture (null on failure) and why it failed. abandoned is
/// true when the wait was given up (its thread told to quit): no picture, and nothing to tell.
struct PortalShot
{
    QImage image;
    CaptureFailure failure = CaptureFailure::None;
    bool abandoned = false;
    /// Where the pointer was, in the picture's pixels, where the compositor told it with the
    /// picture (a Wayland program cannot ask where the pointer is).
    std::optional<QPoint> pointer = std::nullopt;
};

/// The object path on which the portal answers the request with token from the bus connection
/// uniqueName (":1.42"): the name without its colon, dots turned into underscores.
QString requestPath(const QString& uniqueName, const QString& token);

/// Device pixels per device-independent pixel that make a picture of imageSize cover a desktop
/// of desktopSize (device-independent pixels): the smaller of the two axes' ratios, so that both
/// sides are covered; 1 for an image of the desktop's own size. 0 when either size is empty.
qreal portalPictureRatio(QSize imageSize, QSize desktopSize);

/// Asks the portal for a picture of the whole desktop and waits at most timeout for it, with the
/// calling thread blocked meanwhile (its own event loop runs the wait; a request to quit that
/// thread's loop ends it as abandoned). The picture's file is removed once it has been decoded; an
/// answer that is not a regular file of a readable picture (a link, a pipe, a folder, a file too
/// large or of no picture) leaves every file in place and fails as Unreadable.
PortalShot takePortalScreenshot(std::chrono::milliseconds timeout);

/// The whole desktop through the portal, as a picture covering desktop (desktopRect); no picture
/// when desktop is empty or the portal gives nothing, with the reason.
Capture capturePortalDesktop(QRect desktop);

/// A picture of the whole desktop from one taken by the compositor (shot), covering desktop
/// (desktopRect) at the ratio its size gives; no picture, with the reason, when the shot failed.
Capture pictureOfDesktop(PortalShot shot, QRect desktop);

/// How long a capture through the compositor waits: kPortalTimeout unless set.
std::chrono::milliseconds portalTimeout();

/// Replaces how long capturePortalDesktop waits (tests shorten it); 0 or less brings back
/// kPortalTimeout.
void setPortalTimeout(std::chrono::milliseconds timeout);

} // namespace tintwell
