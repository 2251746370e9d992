#pragma once

// A frameless window of a fixed size in which every device pixel has its own colour: red and
// green from its column and row (from the window's top-left, plus an offset) modulo 256, blue
// fixed. A pick over it can be checked pixel by pixel.

#include "colormodel/modcolor.h"
#include "surface/picturesurface.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace tintwell::testing {

class PatternPatch : public QWidget
{
public:
    /// Shown at once at geometry (where the window system lets a program place its windows),
    /// its pattern starting at offset.
    explicit PatternPatch(const QRect& geometry, QPoint offset = {})
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_offset(offset)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(geometry);
        setFixedSize(geometry.size());
        show();
    }

    /// The colour of the pattern's device pixel pixel, from its top-left.
    ColorValue colourOfPixel(QPoint pixel) const
    {
        return rgb((pixel.x() + m_offset.x()) % 256, (pixel.y() + m_offset.y()) % 256, 77);
    }

    /// The colour at a desktop point, where the window system keeps the window at the place
    /// asked for and a point is a device pixel (X11).
    ColorValue colourAt(QPoint global) const { return colourOfPixel(global - geometry().topLeft()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal ratio = devicePixelRatioF();
        QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, toRgb(colourOfPixel(QPoint(x, y))));
        image.setDevicePixelRatio(ratio);
        QPainter(this).drawImage(0, 0, image);
    }

private:
    QPoint m_offset;
};

} // namespace tintwell::testing
