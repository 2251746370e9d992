#pragma once

// Drawing on a plain image, with no widget in sight: lines, box outlines and filled boxes in
// whole pixels, each pixel either set to a colour or complemented. The image is RGB32; drawing
// is clipped to it. Every function returns a rectangle of the image that holds every
// pixel it changed (empty when none; for a slanted line, the box from its start to its end), so
// that the one who shows the image repaints only that.

#include <QImage>
#include <QRect>

namespace tintwell {

/// How a drawing treats the pixels it covers: Copy sets them to the colour, Invert complements
/// each one's red, green and blue and ignores the colour. Inverting twice restores a pixel.
enum class DrawMode { Copy = 13, Invert = 6 };

/// The pixels of the half-open rectangle [x1, x2) x [y1, y2); nothing when x2 <= x1 or y2 <= y1.
QRect fillPixels(QImage& image, int x1, int y1, int x2, int y2, QRgb colour, DrawMode mode);

/// A line from (x1, y1) up to but not including (x2, y2): a straight run for a horizontal or
/// vertical line, Bresenham's steps for any other. A line of no length draws nothing.
QRect drawLine(QImage& image, int x1, int y1, int x2, int y2, QRgb colour, DrawMode mode);

/// The outline of the box between the corners (x1, y1) and (x2, y2), given in either order: it
/// covers the pixels from the smaller coordinates up to but not including the larger, so boxes
/// that share an edge coordinate tile without gap or overlap. A box of no width or height draws
/// nothing; one of width or height 1 is a single run, each pixel drawn once.
QRect drawBox(QImage& image, int x1, int y1, int x2, int y2, QRgb colour, DrawMode mode);

/// The same box filled.
QRect fillBox(QImage& image, int x1, int y1, int x2, int y2, QRgb colour, DrawMode mode);

} // namespace tintwell
