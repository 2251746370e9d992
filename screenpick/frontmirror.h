#pragma once

// The window that asked for a pick, drawn live into the overlay where the frozen screen shows
// it. Where the compositor will not keep that window in front of a full-screen overlay (GNOME,
// KDE Plasma), the overlay would show only the window's frozen picture, with the colour it had
// before the pick; the mirror draws the window as it is now, at the same place, so that its
// preview of the colour under the pointer is seen. A Wayland program cannot ask where its window
// lies, so the place is found by looking for the window's own picture in the snapshot.

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <optional>

namespace tintwell {

/// Where look (a window's picture, one pixel per device pixel) shows in screen (a snapshot of the
/// desktop, device pixels): the top-left device pixel of the place where at least
/// three quarters of look's rows show exactly as in screen, but for look's see-through pixels
/// (not fully opaque), which the screen shows blended. None when there is no such place
/// (the window is covered, off the screen, or drawn otherwise by the compositor).
std::optional<QPoint> findPicture(const QImage& screen, const QImage& look);

/// A window's picture as the compositor shows it, one pixel per device pixel: see-through
/// wherever the window paints nothing, outside its mask (its rounded corners) included.
QImage windowLook(QWidget& window);

/// Draws a picture of a window over the overlay's snapshot; takes no input, which goes on to
/// the overlay below.
class FrontMirror : public QWidget
{
    Q_OBJECT

public:
    explicit FrontMirror(QWidget* overlay);

    /// Shows picture (with its device pixel ratio) with its top-left at place, in the overlay's
    /// device-independent pixels; at size where one is given (the picture made smaller).
    void showPicture(const QImage& picture, QPoint place, QSize size = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace tintwell
