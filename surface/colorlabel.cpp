/*
 * Paints a label from stored properties and turns Qt mouse events into signals. The setters store
 * a value and ask for a repaint where it can show; paintEvent then draws background, caption and
 * frame in that order. m_pressed ties a release to an earlier press, so a click needs both on this
 * label.
 */
#include "surface/colorlabel.h"

#include "surface/picturesurface.h"

#include <QMouseEvent>
#include <QPainter>

namespace tintwell {

ColorLabel::ColorLabel(QWidget* parent) : QFrame(parent), m_textColor(palette().color(QPalette::WindowText)) {}

void ColorLabel::setBackColor(ColorValue colour)
{
    if (colour == m_backColor)
        return;
    m_backColor = colour;
    // A transparent label keeps the new colour unpainted until setTransparent(false) repaints it.
    if (!m_transparent)
        update();
}

void ColorLabel::setTransparent(bool transparent)
{
    m_transparent = transparent;
    update();
}

void ColorLabel::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void ColorLabel::setTextColor(const QColor& colour)
{
    m_textColor = colour;
    update();
}

void ColorLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void ColorLabel::setSingleBorder(bool on)
{
    if (on) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

void ColorLabel::paintEvent(QPaintEvent* event)
{
    {
        // This painter must end before QFrame::paintEvent opens its own on the same widget, hence
        // the inner block.
        QPainter painter(this);
        if (!m_transparent)
            painter.fillRect(rect(), QColor(toRgb(m_backColor)));
        if (!m_caption.isEmpty()) {
            painter.setPen(m_textColor);
            painter.setFont(font());
            painter.drawText(contentsRect(), int(m_alignment) | Qt::TextSingleLine, m_caption);
        }
    }
    QFrame::paintEvent(event);
}

void ColorLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    Q_EMIT mouseDown(toMouseArgs(*event, QPointF(0, 0), 1.0));
}

void ColorLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    // A click is the left button's, as on a push button; the right one is the context menu's.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

// Qt sends this event in place of the second press; without forwarding it, that click would emit
// neither mouseDown nor clicked.
void ColorLabel::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

} // namespace tintwell
