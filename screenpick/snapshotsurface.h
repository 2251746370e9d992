#pragma once

// The surface of the picking overlay: shows a screen snapshot at its top-left, one snapshot pixel
// per device pixel, reads back the pixel under a point and reports the pointer in twips.
//
// The general picture surface keeps a persistent image of its own size in device-independent
// pixels; a snapshot of a high-density screen has more pixels than that, so this surface shows
// and reads the snapshot itself.

#include "colormodel/modcolor.h"
#include "screenpick/screenapi.h"
#include "surface/mouseargs.h"

#include <QPoint>
#include <QPointF>
#include <QWidget>

namespace tintwell {

/// The snapshot pixel under a pointer position. logical is in device-independent pixels from
/// the snapshot's top-left and may be fractional; ratio is the snapshot's device pixels per
/// device-independent pixel (1, 1.5, 2, ...). Pointer positions arrive as whole device positions
/// divided by the ratio, so a position within 1/1024 of a device pixel before that pixel's edge
/// counts as that pixel. The result may lie outside the snapshot (negative for a negative
/// position).
QPoint SnapshotPixelAt(QPointF logical, qreal ratio);

class SnapshotSurface : public QWidget
{
    Q_OBJECT

public:
    explicit SnapshotSurface(QWidget* parent = nullptr);

    /// Takes over the picture and shows it at the top-left; a null picture shows nothing and
    /// releases the one shown before.
    void setPicture(ScreenAPI::Picture picture);
    /// The picture shown, or null.
    const ScreenAPI::BitmapPicture* Picture() const { return m_picture.get(); }

    /// The ColorValue shown at (x, y), in twips from the top-left: the snapshot's pixel, black
    /// where the surface reaches past the snapshot, -1 outside the surface.
    ColorValue Point(double x, double y) const;

Q_SIGNALS:
    /// Positions in twips.
    void mouseDown(const tintwell::MouseArgs& args);
    void mouseMove(const tintwell::MouseArgs& args);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    MouseArgs argsOf(const QMouseEvent& event) const;

    ScreenAPI::Picture m_picture;
};

} // namespace tintwell
