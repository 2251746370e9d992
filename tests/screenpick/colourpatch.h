#pragma once

// A frameless window filled with one colour, put on the screen at a chosen place, for a pick to
// find; and a read of what the real screen shows at a point.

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

/// What the screen shows now at a desktop point; -1 when it cannot be read.
inline ColorValue screenPixel(QPoint at)
{
    const ScreenAPI::Picture picture = ScreenAPI::CaptureWindow(nullptr, false, at.x(), at.y(), 1, 1);
    return picture ? fromRgb(picture->bitmap().pixel(0, 0)) : kNoColor;
}

} // namespace tintwell::testing
