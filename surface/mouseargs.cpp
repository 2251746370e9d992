/*
 * Translates a Qt mouse event into MouseArgs: toMouseArgs selects the buttons and converts the
 * position, leaving the flags to the two bit helpers.
 */
#include "surface/mouseargs.h"

#include <QMouseEvent>

namespace tintwell {

int buttonBits(Qt::MouseButtons buttons)
{
    int bits = 0;
    if (buttons & Qt::LeftButton)
        bits |= kLeftButton;
    if (buttons & Qt::RightButton)
        bits |= kRightButton;
    if (buttons & Qt::MiddleButton)
        bits |= kMiddleButton;
    return bits;
}

int shiftBits(Qt::KeyboardModifiers modifiers)
{
    int bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= kShiftMask;
    if (modifiers & Qt::ControlModifier)
        bits |= kCtrlMask;
    if (modifiers & Qt::AltModifier)
        bits |= kAltMask;
    return bits;
}

MouseArgs toMouseArgs(const QMouseEvent& event, const QPointF& origin, double unitsPerPixel)
{
    // Qt names no single button for a move, so the held ones are taken instead.
    const bool isMove = event.type() == QEvent::MouseMove;
    // With origin (2, 2) and 15 units a pixel, position (12, 5) becomes x 150, y 45.
    const QPointF at = event.position() - origin;
    return MouseArgs{buttonBits(isMove ? event.buttons() : Qt::MouseButtons(event.button())),
                     shiftBits(event.modifiers()), at.x() * unitsPerPixel, at.y() * unitsPerPixel,
                     event.type() == QEvent::MouseButtonDblClick};
}

} // namespace tintwell
