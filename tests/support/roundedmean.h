#pragma once

// The colour a pick takes from a square of pixels, worked out from what a test put on the screen:
// each channel's mean over the square, rounded to the nearest whole value.

#include <QRect>
#include <QRgb>

namespace tintwell::testing {

/// The rounded mean of colourAt(pixel) (a QRgb) over every pixel of square.
template <typename ColourAt>
QRgb roundedMean(const QRect& square, ColourAt colourAt)
{
    long sums[3] = {0, 0, 0};
    for (int y = square.top(); y <= square.bottom(); ++y) {
        for (int x = square.left(); x <= square.right(); ++x) {
            const QRgb colour = colourAt(QPoint(x, y));
            sums[0] += qRed(colour);
            sums[1] += qGreen(colour);
            sums[2] += qBlue(colour);
        }
    }
    const long count = long(square.width()) * square.height();
    if (count <= 0)
        return qRgb(0, 0, 0);
    return qRgb(int((sums[0] + count / 2) / count), int((sums[1] + count / 2) / count),
                int((sums[2] + count / 2) / count));
}

/// The square of side sample around centre, as much of it as lies in bounds.
inline QRect sampledSquare(QPoint centre, int sample, const QRect& bounds)
{
    return QRect(centre - QPoint(sample / 2, sample / 2), QSize(sample, sample)).intersected(bounds);
}

} // namespace tintwell::testing
