#pragma once

// The few things a screen pick asks of the window system beyond what Qt offers for every
// platform: keeping a window in front of another, and moving the pointer by a device pixel.

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QtGlobal>

#include <optional>

class QImage;
class QRect;
class QWindow;

namespace tintwell {

/// A window of the X server's own at the top-left of a window of the program, below its other
/// child windows, with a pixmap kept on the server as its background: the server paints it
/// wherever it shows, at once and with no drawing by the program. It takes no input: pointer and
/// keys go on to the window it lies in. It goes with that window.
class Backdrop
{
public:
    /// Shows pixmap's top-left size device pixels over parent; false (and nothing shown) off
    /// X11 or where the server refuses the pixmap for the window. The requests leave with the
    /// next ones the program sends, the showing of parent. Shown empty (see showEmpty), the
    /// backdrop takes the pixmap without painting it: the screen shows those pixels already.
    bool show(QWindow* parent, quint32 pixmap, QSize size);
    /// Shows the backdrop over parent with no background at all: as parent maps, the X server
    /// paints nothing there and the screen keeps showing what it showed (see
    /// mappingFreezesScreen). False off X11.
    bool showEmpty(QWindow* parent, QSize size);
    void hide();
    /// The X window, 0 before the first show.
    quint32 window() const { return m_window; }

private:
    bool place(QWindow* parent, QSize size);

    quint32 m_window = 0;
    quint32 m_parent = 0;
    bool m_shown = false;
    bool m_empty = false;         // shown with no background
    bool m_pixmapChecked = false; // the server took a pixmap for this window once
};

/// A small window of the X server's own inside a window of the program, above its Backdrop,
/// showing a picture that the program hands over once: the server keeps it in a pixmap and paints
/// it wherever it shows, so that moving it or changing its picture needs no drawing by the program
/// and no answer from the server. It takes no input. It goes with the window it lies in.
class Pane
{
public:
    Pane() = default;
    ~Pane();
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    /// Shows picture (RGB32, one pixel per device pixel) with its top-left at place, in device
    /// pixels from parent's top-left; false (and nothing shown) off X11.
    bool show(QWindow* parent, const QImage& picture, QPoint place);
    void hide();
    bool isShown() const { return m_shown; }

private:
    quint32 m_window = 0;
    quint32 m_parent = 0;
    quint32 m_pixmap = 0;
    quint32 m_gc = 0;
    QSize m_size;
    bool m_shown = false;
};

/// Makes window a transient of parent while both are shown, so that window managers keep it in
/// front of parent, also when parent is full-screen; a null parent ends the relation. On X11 the
/// relation changes at once on the shown window; elsewhere Qt's transient parent is set.
void setTransientFor(QWindow* window, QWindow* parent);

/// Keeps a window out of the task bar and the pager; asked before each showing (the request
/// leaves with it), since a window manager forgets a window's states when it is hidden. Nothing
/// happens off X11.
void skipTaskbar(QWindow* window);

/// Whether a window of the program that maps over the screen with no background of its own
/// keeps showing what the screen showed there: an X server with no compositing manager, where
/// such a window freezes the screen the moment it maps, with no pixel drawn. False off X11 and
/// under a compositing manager, which shows windows from pictures of their own.
bool mappingFreezesScreen();

/// What the screen shows now in device, in device pixels of the desktop (the root window's), the
/// windows on it included, as an RGB32 image; a null image off X11, where device reaches past the
/// root window, or where the screen's pixels are not 32-bit xRGB in the host's byte order.
QImage readScreenArea(const QRect& device);

/// Sends image (RGB32) into drawable (a pixmap or window of the root's depth) with its top-left at
/// at, in device pixels; nothing off X11.
void putPixels(quint32 drawable, const QImage& image, QPoint at);

/// Where the X server has window's top-left now, in device pixels of the desktop; none off X11 or
/// before the window exists. A window manager may move a window some time after it is asked to.
std::optional<QPoint> windowOrigin(const QWindow* window);

/// The frame the window manager draws around window (title bar, borders), in device pixels of
/// the desktop on each side, as the manager tells it (_NET_FRAME_EXTENTS); none off X11, before
/// the window exists, or where the manager tells nothing.
QMargins frameExtents(const QWindow* window);

/// Whether the window manager keeps window where it stands whatever the program asks: maximised
/// both ways or full-screen, as the manager has it now. False off X11.
bool keptInPlace(const QWindow* window);

/// Asks the window manager to minimise window, as its own minimise button would (the window's
/// place, size and maximised state stay with the manager); false off X11 or before the window
/// exists. The manager takes the window off the screen some time after.
bool minimiseWindow(const QWindow* window);

/// Brings a window minimised through minimiseWindow back, as it was before; nothing off X11.
void restoreMinimised(const QWindow* window);

/// Whether the X server shows window now (it and every window around it mapped); false off X11
/// or before the window exists.
bool isWindowViewable(const QWindow* window);

/// Moves the pointer to a desktop position in device pixels. True when the window system allows
/// it (X11 does; Wayland does not).
bool warpPointer(QPoint device);

} // namespace tintwell
