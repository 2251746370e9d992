#pragma once

// The screen object: the application-wide mouse pointer.

namespace tintwell::Screen {

inline constexpr int kNormalPointer = 0;
inline constexpr int kBusyPointer = 11;

/// 0 normal or 11 busy.
int MousePointer();
/// Busy shows the wait pointer over every window of the program until the normal pointer is
/// set again; setting the state it already has changes nothing.
void setMousePointer(int pointer);

} // namespace tintwell::Screen
