/*
 * Computes the hue strip as linear ramps over the rows, each row of the image being filled with
 * the one colour hueStripRow gives for it.
 */
#include "palette/huestrip.h"

#include <algorithm>

namespace tintwell {

QRgb hueStripRow(int y)
{
    if (y <= 41)
        return qRgb(255, 0, 6 * y);
    if (y == 42)
        return qRgb(255, 0, 253); // the turn to magenta stops one short of 255
    if (y <= 85)
        return qRgb(510 - 6 * y, 0, 255);
    if (y <= 127)
        return qRgb(0, 6 * y - 510, 255);
    if (y <= 170)
        return qRgb(0, 255, 1020 - 6 * y);
    if (y <= 212)
        return qRgb(6 * y - 1020, 255, 0);
    // Row 213 gives 1530 - 1278 = 252 and row 255 gives 0, which meets the red of row 0.
    return qRgb(255, 1530 - 6 * y, 0);
}

QImage hueStripImage()
{
    QImage image(kHueStripWidth, kHueStripHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHueStripHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line, line + kHueStripWidth, hueStripRow(y));
    }
    return image;
}

} // namespace tintwell
