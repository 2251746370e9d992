#pragma once

// The few things a screen pick asks of the window system beyond what Qt offers for every
// platform: keeping a window in front of another, and moving the pointer by a device pixel.

#include <QPoint>

class QWindow;

namespace tintwell {

/// Makes window a transient of parent while both are shown, so that window managers keep it in
/// front of parent, also when parent is full-screen; a null parent ends the relation. On X11 the
/// relation changes at once on the shown window; elsewhere Qt's transient parent is set.
void setTransientFor(QWindow* window, QWindow* parent);

/// Keeps a window out of the task bar and the pager; asked before each showing, since a window
/// manager forgets a window's states when it is hidden. Nothing happens off X11.
void skipTaskbar(QWindow* window);

/// Moves the pointer to a desktop position in device pixels. True when the window system allows
/// it (X11 does; Wayland does not).
bool warpPointer(QPoint device);

} // namespace tintwell
