#pragma once

// A frameless window filled with one colour, and one whose every pixel has a colour of its own,
// put on the screen at a chosen place for a pick to find; and a read of what the real screen shows
// at a point.

#include "colormodel/modcolor.h"
#include "screenpick/screenapi.h"
#include "surface/picturesurface.h"

#include <QPainter>
#include <QWidget>

namespace tintwell::testing {

class ColourPatch : public QWidget
{
public:
    ColourPatch(ColorValue colour, const QRect& geometry)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_colour(colour)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(geometry);
        show();
    }

    ColorValue colour() const { return m_colour; }

    /// Repaints at once, so that the screen shows the new colour before the next capture.
    void setColour(ColorValue colour)
    {
        m_colour = colour;
        repaint();
    }

    /// The patch's centre on the desktop.
    QPoint centre() const { return geometry().center(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(toRgb(m_colour)));
    }

private:
    ColorValue m_colour;
};

// Every pixel its own colour: red and green from the position, blue fixed.
class PatternPatch : public QWidget
{
public:
    explicit PatternPatch(const QRect& geometry) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(geometry);
        show();
    }

    ColorValue colourAt(QPoint global) const
    {
        const QPoint local = global - geometry().topLeft();
        return rgb(local.x() % 256, local.y() % 256, 77);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QImage image(size(), QImage::Format_RGB32);
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, 77));
        QPainter(this).drawImage(0, 0, image);
    }
};

/// What the screen shows now at a desktop point; -1 when it cannot be read.
inline ColorValue screenPixel(QPoint at)
{
    const ScreenAPI::Picture picture = ScreenAPI::CaptureWindow(nullptr, false, at.x(), at.y(), 1, 1);
    return picture ? fromRgb(picture->bitmap().pixel(0, 0)) : kNoColor;
}

} // namespace tintwell::testing
