#pragma once

// tintwell --pick: a screen pick with no main window, for scripts and key bindings.

#include "colormodel/pickformat.h"

namespace tintwell {

/// Whether standard output was closed when the program started; if so it is opened on /dev/null,
/// so that no file the program opens later takes its place and receives what is printed. To be
/// called first thing in main, before anything opens a file.
bool holdClosedStandardOutput();

/// Runs a pick on every monitor, with the magnifier and the keyboard of the screen pick, and
/// prints the colour taken as one line on standard output in format: the snapshot's pixel as it
/// is, no depth applied; and keeps it at the front of the recent colours in the store (told on
/// standard error when the store cannot take it, which changes nothing else). Returns the exit status: 0 after a pick, 1 when the pick ends without a
/// colour (Escape), 2 when the desktop could not be captured, the platform shows no screen (offscreen,
/// minimal), the display or the monitor under the pick went away, or the colour could not be
/// written; the reason told on standard error.
/// Needs the QApplication, and returns once the overlays are off the screen.
int runCommandLinePick(PickFormat format);

} // namespace tintwell
