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

#include <array>

namespace tintwell {

/// Snapshot pixels across the magnifier at the default zoom, an odd number so that one lies at
/// the centre.
inline constexpr int kMagnifierCells = 15;
/// How many device-independent pixels a snapshot pixel covers in the magnifier, unless zoomed.
inline constexpr int kMagnifierZoom = 8;
/// The zooms the mouse wheel steps through, smallest first.
inline constexpr std::array<int, 7> kMagnifierZooms{4, 6, 8, 12, 16, 24, 32};
/// The sides of the square of device pixels whose mean colour a pick takes, smallest first.
inline constexpr std::array<int, 5> kSampleSizes{1, 3, 5, 7, 9};

/// Snapshot pixels across a magnifier at zoom showing a sample of side sample: odd, about as
/// many as keep the magnifier the size it has at the default zoom, and never fewer than show the
/// sample with a pixel around it.
int magnifierCellsAt(int zoom, int sample);

/// The rounded mean colour of the sample-by-sample square of snapshot pixels around centre; only
/// the pixels on the snapshot count. Black where none is.
QRgb sampleMean(const QImage& snapshot, QPoint centre, int sample);

/// The geometry of a magnifier picture at a device pixel ratio, in device pixels.
struct MagnifierLayout
{
    int cells = kMagnifierCells; ///< snapshot pixels across
    int cell = 0;                ///< one snapshot pixel's square, its grid line included
    int grid = 0;                ///< the enlarged square, the closing grid lines included
    int readout = 0;             ///< the height of the strip under it
    QSize size() const { return QSize(grid, grid + readout); }
    /// The inside of the cell of the snapshot pixel (column, row) from the top-left, 0 to
    /// cells - 1; the cell's grid line is not part of it.
    QRect cellInside(int column, int row) const;
};

MagnifierLayout magnifierLayoutAt(qreal ratio, int zoom = kMagnifierZoom, int sample = 1);

/// The magnifier around the snapshot pixel centre, at the device pixel ratio ratio, in device
/// pixels (the image carries ratio), enlarged zoom times, with the sampled square of side sample
/// outlined and its mean colour in the readout. Pixels off the snapshot show black.
QImage renderMagnifier(const QImage& snapshot, QPoint centre, qreal ratio, int zoom = kMagnifierZoom, int sample = 1);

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
