#pragma once

// Reads the magnifier of a pick back from the real screen and compares every enlarged pixel with
// the snapshot it stands for.

#include "screenpick/frmscreen.h"
#include "screenpick/magnifier.h"
#include "screenpick/screenapi.h"
#include "screenpick/snapshotsurface.h"

#include <QString>

namespace tintwell::testing {

/// Empty when shown (a picture of the screen) has, in the middle of every cell of a magnifier of
/// layout whose top-left is at corner, the snapshot pixel of that cell around aim (black off the
/// snapshot); otherwise the first cell that differs.
inline QString magnifierCellsMismatch(const QImage& shown, QPoint corner, const QImage& snapshot, QPoint aim,
                                      const MagnifierLayout& layout)
{
    for (int row = 0; row < layout.cells; ++row) {
        for (int column = 0; column < layout.cells; ++column) {
            const QPoint pixel = aim + QPoint(column - layout.cells / 2, row - layout.cells / 2);
            const QRgb expected = snapshot.rect().contains(pixel) ? snapshot.pixel(pixel) : qRgb(0, 0, 0);
            const QPoint middle = corner + layout.cellInside(column, row).center();
            if (!shown.rect().contains(middle))
                return QStringLiteral("cell %1, %2 lies off the picture read").arg(column).arg(row);
            const QRgb got = shown.pixel(middle);
            if ((got & 0xffffff) != (expected & 0xffffff))
                return QStringLiteral("cell %1, %2 at %5, %6 shows %3 for %4")
                    .arg(column)
                    .arg(row)
                    .arg(got & 0xffffff, 6, 16)
                    .arg(expected & 0xffffff, 6, 16)
                    .arg(middle.x())
                    .arg(middle.y());
        }
    }
    return {};
}

/// Empty when the magnifier on the screen shows, in the middle of every cell, the snapshot pixel
/// of that cell around aim (black off the snapshot), and lies whole on its monitor clear of the
/// aimed pixel; otherwise what differs. The magnifier enlarges zoom times around a sample of side
/// sample.
inline QString magnifierMismatch(const frmScreen& overlay, QPoint aim, int zoom = kMagnifierZoom, int sample = 1)
{
    const Magnifier& magnifier = *overlay.magnifier;
    if (!magnifier.isShown())
        return QStringLiteral("no magnifier shown");
    const QImage& snapshot = overlay.Picture1->Picture()->bitmap();
    const qreal ratio = snapshot.devicePixelRatio();
    const QRect device = deviceRect(overlay.screen());
    // The magnifier's place in device pixels of the desktop.
    const QPoint corner = device.topLeft() + (QPointF(magnifier.shownGeometry().topLeft()) * ratio).toPoint();
    const QRect shown(corner, magnifier.picture().size());
    if (!device.contains(shown))
        return QStringLiteral("magnifier leaves its monitor");
    if (shown.contains(aim))
        return QStringLiteral("magnifier covers the aimed pixel");
    const ScreenAPI::Picture screen =
        ScreenAPI::CaptureWindow(nullptr, false, 0, 0, desktopRect().width(), desktopRect().height());
    if (!screen)
        return QStringLiteral("the screen cannot be read");
    const MagnifierLayout layout = magnifierLayoutAt(ratio, zoom, sample);
    if (shown.size() != layout.size())
        return QStringLiteral("magnifier of %1 by %2 pixels").arg(shown.width()).arg(shown.height());
    return magnifierCellsMismatch(screen->bitmap(), corner, snapshot, aim, layout);
}

} // namespace tintwell::testing
