#pragma once

// The surface of a picking overlay: shows its part of a screen snapshot at its top-left, one
// snapshot pixel per device pixel, reads back the pixel under a point and reports the pointer in
// twips.
//
// The snapshot covers the whole desktop in device pixels; an overlay covers one monitor, so its
// surface shows the snapshot from that monitor's corner on. Several surfaces share one snapshot.

#include "colormodel/modcolor.h"
#include "screenpick/screenapi.h"
#include "surface/mouseargs.h"

#include <QPoint>
#include <QPointF>
#include <QRegion>
#include <QWidget>

#include <memory>

namespace tintwell {

/// The snapshot pixel under a pointer position. logical is in device-independent pixels from
/// the snapshot's top-left and may be fractional; ratio is the snapshot's device pixels per
/// device-independent pixel (1, 1.5, 2, ...). Pointer positions arrive as whole device positions
/// divided by the ratio, so a position within 1/1024 of a device pixel before that pixel's edge
/// counts as that pixel. The result may lie outside the snapshot (negative for a negative
/// position).
QPoint snapshotPixelAt(QPointF logical, qreal ratio);

/// A snapshot shared by the overlays of one pick; it is released with the last of them.
using SharedSnapshot = std::shared_ptr<const ScreenAPI::BitmapPicture>;

class SnapshotSurface : public QWidget
{
    Q_OBJECT

public:
    explicit SnapshotSurface(QWidget* parent = nullptr);

    /// Takes over the picture and shows it whole from the top-left; a null picture shows nothing
    /// and releases the one shown before.
    void setPicture(ScreenAPI::Picture picture);
    /// Shows snapshot from its pixel origin on (the device pixel of the snapshot that lies at this
    /// surface's top-left), one snapshot pixel on each device pixel of a screen with ratio device
    /// pixels per device-independent pixel (the snapshot's own ratio where ratio is 0: monitors
    /// of different scales share one snapshot); a null snapshot shows nothing.
    void setSnapshot(SharedSnapshot snapshot, QPoint origin = QPoint(0, 0), qreal ratio = 0);
    /// The picture shown, or null.
    const ScreenAPI::BitmapPicture* Picture() const { return m_picture.get(); }
    /// The snapshot pixel shown at this surface's top-left.
    QPoint origin() const { return m_origin; }
    /// Device pixels per device-independent pixel of the snapshot as shown here.
    qreal ratio() const;
    /// Whether the window system shows the snapshot under this surface itself, from its own copy
    /// of the same pixels (the overlay's backdrop on X11), so that the surface draws nothing while
    /// it has a snapshot; false by default.
    void setShownByWindowSystem(bool shown);
    bool shownByWindowSystem() const { return m_shownByWindowSystem; }

    /// The snapshot pixel under a position in device-independent pixels from the surface's
    /// top-left; it may lie outside the snapshot.
    QPoint pixelAt(QPointF logical) const;
    /// An area in device-independent pixels from the surface's top-left as the snapshot pixels
    /// shown there, and an area of snapshot pixels as where the surface shows them; each
    /// rectangle rounded outwards.
    QRegion snapshotArea(const QRegion& logical) const;
    QRegion logicalArea(const QRegion& pixels) const;

    /// The ColorValue shown at (x, y), in twips from the top-left: the snapshot's pixel, black
    /// where the surface reaches past the snapshot, -1 outside the surface and -1 while no
    /// picture is shown (a surface whose pick has ended shows no colour).
    ColorValue Point(double x, double y) const;

Q_SIGNALS:
    /// Positions in twips.
    void mouseDown(const tintwell::MouseArgs& args);
    void mouseMove(const tintwell::MouseArgs& args);
    void mouseUp(const tintwell::MouseArgs& args);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    MouseArgs argsOf(const QMouseEvent& event) const;

    SharedSnapshot m_picture;
    QPoint m_origin;
    qreal m_ratio = 0;
    bool m_shownByWindowSystem = false;
};

} // namespace tintwell
