#pragma once

// The command line: --help and --version answer on the terminal; anything else of ours is refused.

#include <optional>

namespace tintwell {

/// Reads the arguments before any window exists, so that it works without a display. Returns an
/// exit code when the program should end at once (0 after --help or --version, 2 for an argument
/// it does not know), or nothing when the window should open. Qt's own options (-platform,
/// -style and the like) are let through for QApplication.
std::optional<int> HandleCommandLine(int argc, char* argv[]);

} // namespace tintwell
