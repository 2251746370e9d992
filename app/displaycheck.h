#pragma once

// Whether there is a window system to open the window on, found out before QApplication exists.
// Qt ends a program that has none with an abort and several lines about reinstalling; Tintwell
// says in one line what is missing and how to run it, and exits with 1 (2 for a command-line pick).

#include <QString>
#include <QStringList>

#include <optional>

namespace tintwell {

/// One line (no line break) saying what is missing and how to run Tintwell, or nothing when the
/// platform Qt would choose (the -platform argument, QT_QPA_PLATFORM, else the session's default)
/// can be used: its plugin is installed and, for xcb, the X display (-display or DISPLAY) accepts
/// a connection; for wayland, WAYLAND_DISPLAY or WAYLAND_SOCKET is set. Of a list "a;b" one usable
/// entry is enough, as Qt tries them in turn.
std::optional<QString> missingDisplay(int argc, char* argv[]);

/// The plugins Qt loads as QApplication starts when it will open the window on X11 with the
/// plugins of its own folder (no -platform, Wayland display or other plugin folder named, no
/// QT_QPA_PLATFORM but xcb, and DISPLAY or -display set): the X11 platform plugin and, with no
/// other input method asked for, the compose one. Empty otherwise.
QStringList pluginsQtLoadsForX11(int argc, char* argv[]);

/// Catches what the check cannot foresee (a Wayland compositor that refuses the connection, for
/// one): while the returned guard lives, Qt's fatal "no platform plugin could be initialized"
/// prints one line and exits with exitCode instead of aborting, and Qt's messages are held back;
/// when the guard goes (QApplication was made) they are passed on as they came, and the X
/// connection missingDisplay made is closed.
class PlatformStartGuard
{
public:
    explicit PlatformStartGuard(int exitCode = 1);
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

} // namespace tintwell
