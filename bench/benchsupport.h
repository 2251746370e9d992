#pragma once

// What every benchmark program shares: its environment, the application object and the one main
// window that the cases of a program reuse.

#include <QColor>

namespace tintwell {
class frmColorPicker;
}

namespace tintwell::bench {

enum class Display { Offscreen, X11 };

/// Runs the registered benchmarks inside a QApplication and returns the process exit code.
/// Offscreen sets QT_QPA_PLATFORM=offscreen before the application exists (widgets are laid out
/// and painted into memory, no display needed); X11 needs a running X server ($DISPLAY).
/// Settings and temporary files go to a private folder removed at the end, so a person's memory
/// slots are never read or written.
int runBenchmarks(int argc, char** argv, Display display);

/// The program's main window, built (and so started up and shown) on first use and destroyed
/// before the application; the dialogs and the clipboard are replaced by stand-ins.
frmColorPicker& sharedWindow();

/// Lets every pending event run, paint events included.
void drainEvents();

/// Fails the running program with a message when a precondition of a case does not hold, so a
/// case never measures something other than what its name says.
void require(bool condition, const char* what);

/// Whether a colour has a web name (is among the web list's items 1 to 140).
bool hasWebName(const frmColorPicker& window, int colour);

} // namespace tintwell::bench
