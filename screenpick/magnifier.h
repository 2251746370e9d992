#pragma once

// The magnifier of a screen pick: the snapshot pixels around the pixel to be taken, enlarged with
// a thin grid, that pixel outlined, and under them a swatch of its colour with its #RRGGBB. It is
// drawn from the snapshot, never from the live screen, and only shows: which pixel is taken is
// decided by the pick alone.

#include "screenpick/windowsystem.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

namespace tintwell {

/// Snapshot pixels across the magnifier, an odd number so that one lies at the centre.
inline constexpr int kMagnifierCells = 15;
/// How many device-independent pixels a snapshot pixel covers in the magnifier.
inline constexpr int kMagnifierZoom = 8;

/// The geometry of a magnifier picture at a device pixel ratio, in device pixels.
struct MagnifierLayout
{
    int cell = 0;    ///< one snapshot pixel's square, its grid line included
    int grid = 0;    ///< the enlarged square, the closing grid lines included
    int readout = 0; ///< the height of the strip under it
    QSize size() const { return QSize(grid, grid + readout); }
    /// The inside of the cell of the snapshot pixel (column, row) from the top-left, 0..14; the
    /// cell's grid line is not part of it.
    QRect cellInside(int column, int row) const;
};

MagnifierLayout magnifierLayoutAt(qreal ratio);

/// The magnifier around the snapshot pixel centre, at the device pixel ratio ratio, in device
/// pixels (the image carries ratio). Pixels off the snapshot show black.
QImage renderMagnifier(const QImage& snapshot, QPoint centre, qreal ratio);

/// Where the magnifier's top-left goes, in device-independent pixels of the overlay, for a
/// pointer at pointer: below and right of it, flipped to the other side where it would leave
/// area (the overlay's own rectangle), and kept whole inside area. Where that place would meet
/// covered (a window in front of the overlay; empty for none), the magnifier goes to the first
/// place clear of it and of the pointer: the other corners around the pointer, then beside the
/// covered rectangle, left, right, above or below it. Positions are whole device pixels at ratio.
QPoint magnifierPlace(QPointF pointer, QSizeF size, const QRect& area, qreal ratio, const QRect& covered = {});

/// Shows a rendered magnifier; passes every pointer event through to what lies under it.
///
/// Where the window system shows the overlay's snapshot itself (the backdrop on X11), it shows
/// the magnifier too, in a small window of its own above it: the widget then stays hidden, and a
/// new picture costs no drawing by the program. Elsewhere the widget draws the picture.
class Magnifier : public QWidget
{
public:
    explicit Magnifier(QWidget* parent);

    /// Shows picture (from renderMagnifier) with its top-left at place.
    void showPicture(QImage picture, QPoint place);
    /// Hides the picture, wherever it shows.
    void hidePicture();
    const QImage& picture() const { return m_picture; }
    /// Whether a picture shows, and where: in the overlay's device-independent pixels.
    bool isShown() const { return m_pane.isShown() || isVisible(); }
    QRect shownGeometry() const { return m_place; }
    /// How many pictures have been shown.
    int picturesShown() const { return m_picturesShown; }

    /// Whether the window system shows the picture (see above); false by default, and where the
    /// window system cannot.
    void setShownByWindowSystem(bool shown);
    bool shownByWindowSystem() const { return m_shownByWindowSystem; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    QRect m_place;
    Pane m_pane;
    int m_picturesShown = 0;
    bool m_shownByWindowSystem = false;
};

} // namespace tintwell
