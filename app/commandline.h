#pragma once

// The command line: --help and --version answer on the terminal; --pick [--format NAME] asks for
// a pick without the main window; --history [--format NAME] for the colours last picked; anything
// else of ours is refused.

#include "colormodel/pickformat.h"

#include <optional>

namespace tintwell {

/// What the command line asks for.
struct CommandLine
{
    /// Set when the program should end at once with this code: 0 after --help or --version, 2 for
    /// an argument or a --format it does not know.
    std::optional<int> exitCode;
    /// Set for --pick: a pick without the main window, printed in this format.
    std::optional<PickFormat> pick;
    /// Set for --history: the recent colours printed in this format.
    std::optional<PickFormat> history;
};

/// Reads the arguments before any window exists, so that it works without a display. Neither
/// an exit code nor a pick nor a history: the window opens. Qt's own options (-platform, -style and the like)
/// are let through for QApplication.
CommandLine handleCommandLine(int argc, char* argv[]);

} // namespace tintwell
