#pragma once

// The picture the stand-in portal hands out: the desktop in four coloured quarters, with one
// device pixel of its own colour in the top-left and the bottom-right corner, so that a picture
// shifted, cut or scaled by a single pixel tells.

#include <QColor>
#include <QImage>
#include <QSize>

namespace tintwell::testing {

inline const QRgb kTopLeftQuarter = qRgb(200, 30, 60);
inline const QRgb kTopRightQuarter = qRgb(10, 120, 250);
inline const QRgb kBottomLeftQuarter = qRgb(40, 200, 90);
inline const QRgb kBottomRightQuarter = qRgb(250, 220, 10);
inline const QRgb kFirstPixel = qRgb(1, 2, 3);
inline const QRgb kLastPixel = qRgb(4, 5, 6);

inline QImage quarterPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const bool right = x >= halfWidth;
            const bool bottom = y >= halfHeight;
            picture.setPixel(x, y,
                             bottom ? (right ? kBottomRightQuarter : kBottomLeftQuarter)
                                    : (right ? kTopRightQuarter : kTopLeftQuarter));
        }
    picture.setPixel(0, 0, kFirstPixel);
    picture.setPixel(size.width() - 1, size.height() - 1, kLastPixel);
    return picture;
}

} // namespace tintwell::testing
