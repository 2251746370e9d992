#include "surface/raster.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tintwell {

namespace {

constexpr QRgb kChannels = 0x00FFFFFFu;

void setPixel(QImage& image, int x, int y, QRgb colour, DrawMode mode)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    line[x] = mode == DrawMode::Invert ? (line[x] ^ kChannels) : colour;
}

} // namespace

QRect fillPixels(QImage& image, int x1, int y1, int x2, int y2, QRgb colour, DrawMode mode)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, image.width());
    y2 = std::min(y2, image.height());
    if (x1 >= x2 || y1 >= y2)
        return {};
    uchar* bits = image.bits(); // one detach for the whole rectangle
    const qsizetype stride = image.bytesPerLine();
    for (int y = y1; y < y2; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        if (mode == DrawMode::Invert) {
            for (int x = x1; x < x2; ++x)
                line[x] ^= kChannels;
        } else {
            std::fill(line + x1, line + x2, colour);
        }
    }
    return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
}

QRect drawLine(QImage& image, int x1, int y1, int x2, int y2, QRgb colour, DrawMode mode)
{
    if (x1 == x2 && y1 == y2)
        return {};
    if (x1 == x2 || y1 == y2) {
        // Straight lines are the common case (the blend bar's columns, its ruler and ticks): the
        // pixels from the start up to the end, the end itself left out.
        const auto span = [](int from, int to) {
            return from < to ? std::pair(from, to) : std::pair(to + 1, from + 1);
        };
        if (x1 == x2) {
            const auto [top, bottom] = span(y1, y2);
            return fillPixels(image, x1, top, x1 + 1, bottom, colour, mode);
        }
        const auto [left, right] = span(x1, x2);
        return fillPixels(image, left, y1, right, y1 + 1, colour, mode);
    }
    // Bresenham, the end point excluded.
    const QRect touched(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    while (x1 != x2 || y1 != y2) {
        setPixel(image, x1, y1, colour, mode);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
    return touched & image.rect();
}

QRect drawBox(QImage& image, int x1, int y1, int x2, int y2, QRgb colour, DrawMode mode)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    if (x1 == x2 || y1 == y2)
        return {};
    // Top and bottom rows, then the sides between them, so that no pixel is drawn twice (which
    // would undo an inverting one).
    QRect touched = fillPixels(image, x1, y1, x2, y1 + 1, colour, mode);
    if (y2 - 1 > y1)
        touched |= fillPixels(image, x1, y2 - 1, x2, y2, colour, mode);
    touched |= fillPixels(image, x1, y1 + 1, x1 + 1, y2 - 1, colour, mode);
    if (x2 - 1 > x1)
        touched |= fillPixels(image, x2 - 1, y1 + 1, x2, y2 - 1, colour, mode);
    return touched;
}

QRect fillBox(QImage& image, int x1, int y1, int x2, int y2, QRgb colour, DrawMode mode)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    return fillPixels(image, x1, y1, x2, y2, colour, mode);
}

} // namespace tintwell
