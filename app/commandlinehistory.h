#pragma once

// tintwell --history: the colours last picked, for scripts and menus (rofi, dmenu).

#include "colormodel/pickformat.h"

namespace tintwell {

/// Prints the history of picks in the store, one colour a line in format, newest first; nothing
/// when it is empty. outputClosed: standard output was closed at the start. Returns the exit
/// status: 0, or 2 when the store exists but cannot be read or the colours could not be written
/// (the reason told on standard error). Needs no display and no QApplication.
int printHistory(PickFormat format, bool outputClosed);

} // namespace tintwell
