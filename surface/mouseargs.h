#pragma once

// Mouse events in the form every handler of the program takes: a button and shift state as bits,
// and the position in the surface's own scale. The conversion from Qt happens here and nowhere
// else.

#include <Qt>

class QMouseEvent;
class QPointF;

namespace tintwell {

inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

struct MouseArgs
{
    int button = 0; ///< the pressed or released button; for a move, every button held
    int shift = 0;  ///< Shift 1, Ctrl 2, Alt 4
    double x = 0;   ///< in the surface's scale (pixels or twips)
    double y = 0;
    /// The press of a double click's second click, or the release that ends it.
    bool secondClick = false;
};

/// Left 1, right 2, middle 4; other buttons are dropped.
int buttonBits(Qt::MouseButtons buttons);

/// Shift 1, Ctrl 2, Alt 4; other modifiers are dropped.
int shiftBits(Qt::KeyboardModifiers modifiers);

/// The event as MouseArgs, with its position taken relative to origin and multiplied by
/// unitsPerPixel (1 for a pixel scale, 15 for twips). A double-click event is a second click.
MouseArgs toMouseArgs(const QMouseEvent& event, const QPointF& origin, double unitsPerPixel);

} // namespace tintwell
