#pragma once

// Who the program is to Qt and to the desktop, written down once.

#include <QString>

namespace tintwell {

/// The name the program goes by, as its application and as its organisation. The memory slots'
/// store is named for it: $XDG_CONFIG_HOME/Tintwell/Tintwell.ini (state/slotstore.h).
inline QString applicationName() { return QStringLiteral("Tintwell"); }

/// The desktop id: the name of the installed desktop entry, icons and metainfo, and the
/// application id a Wayland compositor knows the windows by. Set once, in the top CMakeLists.txt.
inline QString desktopId() { return QStringLiteral(TINTWELL_APP_ID); }

/// Gives the running application its name, its organisation's name and its version.
void nameApplication();

} // namespace tintwell
