#pragma once

// Desktop capture: copies of what the screens show, as pictures that own their bitmaps.
//
// A picture's bitmap holds one pixel per device pixel and carries the device pixel ratio, so
// that it is shown pixel for pixel on a high-density screen. All monitors of the desktop are
// covered: each monitor is read on its own and the parts are laid side by side where the monitors
// lie. A display with a colour palette does not exist on this platform, so a picture never
// carries one.

#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QScreen;
class QWindow;

namespace tintwell {

struct OutputPicture;

/// A monitor's pixels as a picture shows them, kept on the X server: a pixmap holding the
/// device pixels of device from its top-left on (it may be larger).
struct ServerCopy
{
    QRect device;
    quint32 pixmap = 0;
};

// The capture layer that the picking code is written against, under the names it calls;
// the rest of this file is the project's own.
namespace ScreenAPI {

/// A captured bitmap, owned by the picture: it goes when the picture is released.
///
/// The pixels of a screen read on X11 may come into the bitmap a moment after the picture is
/// made (see grabScreen); bitmap() waits for them, size() and devicePixelRatio() do not.
class BitmapPicture
{
public:
    explicit BitmapPicture(QImage bitmap);
    ~BitmapPicture();
    BitmapPicture(const BitmapPicture&) = delete;
    BitmapPicture& operator=(const BitmapPicture&) = delete;

    const QImage& bitmap() const;
    /// The bitmap's pixels of area, which lies inside it, as an image of their own. Where the
    /// bitmap's pixels are still on their way, only those of area are read for it, and the rest
    /// stay for bitmap() to wait for: a few pixels come far sooner than a whole screen.
    QImage part(const QRect& area) const;
    QSize size() const { return m_bitmap.size(); }
    qreal devicePixelRatio() const { return m_bitmap.devicePixelRatio(); }

    /// Where the X server keeps the picture's pixels of each monitor, as they were read for it;
    /// empty off X11 and where the server keeps none. Valid as long as the picture.
    std::vector<ServerCopy> serverCopies() const;
    /// Notes that read (a monitor read of device, by grabScreen) holds pixels of this picture;
    /// the picture keeps it, and with it the server's copy of them.
    void keepServerCopy(const QRect& device, const QImage& read);

    /// Writes pixels (RGB32) over the bitmap with their top-left at at, in the bitmap's pixels;
    /// what reaches past the bitmap is left out. For an area found to show something else than
    /// the desktop (a window of the program that stood there) once the desktop there has been
    /// read. The server's copies are not changed.
    void patch(QPoint at, const QImage& pixels);

    /// How many pictures exist in the process right now; 0 or more.
    static int liveCount();

private:
    mutable QImage m_bitmap;
    mutable bool m_pending = false;
    std::vector<std::pair<QRect, QImage>> m_reads;
};

/// Null where nothing could be captured.
using Picture = std::unique_ptr<BitmapPicture>;

/// The whole desktop as it is now: CaptureWindow of the desktop with the size of desktopRect.
/// Null when a monitor cannot be read.
Picture CaptureScreen();

/// What the screen shows in the rectangle (left, top, width, height) of window, in
/// device-independent pixels from the window's corner: the corner of its inner area when
/// clientArea is true, the outer corner of its frame when false. A null window stands for the
/// desktop, whose corner is the top-left of desktopRect. Windows lying over the rectangle are
/// copied with it, as they show. The bitmap covers the device pixels of the rectangle that lie on
/// the desktop, at the window's device pixel ratio. Null when that part is empty, a width or
/// height is 0 or less, there is no screen, or a monitor cannot be read.
Picture CaptureWindow(const QWindow* window, bool clientArea, int left, int top, int width, int height);

/// Wraps the bitmap as a picture that owns it. Null for a null bitmap.
Picture CreateBitmapPicture(QImage bitmap);

} // namespace ScreenAPI

/// Why a capture gave no picture.
enum class CaptureFailure {
    None,
    NoScreen,         // the program has no screen to read
    ScreenUnreadable, // a monitor could not be read
    PortalMissing,    // no portal on the session bus, or no Screenshot interface on it
    PortalRefused,    // the portal answered with a cancel or an error
    TimedOut,         // no answer within the wait
    Unreadable,       // an answer whose file is not a local picture that can be read
    Abandoned,        // the wait was given up (the program quitting): nothing to tell
    StoredRefusal,    // the desktop refuses screenshots to this program from a refusal it stored
    ShareDeclined,    // the person declined, in the desktop's own dialog, to share the screen
};

/// A capture's outcome: a picture, or why there is none.
struct Capture
{
    ScreenAPI::Picture picture;
    CaptureFailure failure = CaptureFailure::None;
    /// Where the pointer was, in the picture's pixels, where the compositor told it with the
    /// picture; unknown otherwise (the window system is asked then).
    std::optional<QPoint> pointer = std::nullopt;
};

/// Reads what one monitor shows now, one pixel per device pixel of the monitor; a null image
/// when the monitor cannot be read.
using ScreenGrabber = std::function<QImage(QScreen* screen)>;

/// The platform's read of a monitor: through memory shared with the X server where it allows
/// that, Qt's read otherwise. On X11 the monitor's pixels are copied on the server (kept there
/// for the overlay to show) when this returns, and come into the image only when finishGrab is
/// called on it: a picture made of the image calls it itself.
QImage grabScreen(QScreen* screen);

/// Waits for the pixels of an image from grabScreen; nothing for any other image. False when
/// they could not be read (the image then shows black).
bool finishGrab(QImage& image);

/// Replaces how monitors are read (tests put a failing or counting grabber here); an empty
/// function brings back grabScreen.
void setScreenGrabber(ScreenGrabber grabber);

/// The rectangle of the whole desktop, every monitor included, in device-independent pixels:
/// what CaptureScreen copies and the picking overlay covers. Empty without a screen.
QRect desktopRect();

/// The device pixels a monitor covers on the desktop; their top-left is where the monitor's
/// device-independent rectangle starts.
QRect deviceRect(const QScreen* screen);

/// The device pixels of the whole desktop, every monitor included: where a snapshot of the
/// desktop starts and ends. Empty without a screen.
QRect deviceDesktopRect();

/// CaptureScreen with the reason when there is no picture, read the way makeCaptureBackend
/// chooses. Where the compositor is asked this blocks the calling thread until it has answered
/// (up to the portal's wait); a pick captures through a CaptureBackend instead, without waiting.
Capture captureDesktop();

/// The whole desktop through the program's own read (CaptureWindow of desktopRect), at once.
Capture captureOwnRead();

/// The desktop from a Wayland compositor's pictures of its outputs, laid where Qt places each
/// monitor; null unless every monitor Qt knows has a picture of its device size.
ScreenAPI::Picture pictureOfOutputs(const std::vector<OutputPicture>& outputs);

} // namespace tintwell
