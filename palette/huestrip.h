#pragma once

#include <QImage>

namespace tintwell {

inline constexpr int kHueStripWidth = 19;
inline constexpr int kHueStripHeight = 256;

/// The hue strip: 19 x 256 pixels, every column alike, running red, magenta, blue, cyan, green,
/// yellow and back to red with one channel moving by 6 a row (row 42 is red 255, blue 253).
QImage hueStripImage();

/// The strip's colour at row y (0..255) as red, green, blue.
QRgb hueStripRow(int y);

} // namespace tintwell
