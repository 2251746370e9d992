#pragma once

// Reading a Wayland compositor's outputs directly, where the compositor offers the wlroots screen
// copy protocol (sway, Hyprland, river, Wayfire, labwc). The desktop portal's backend for those
// compositors pictures only one output, with the pointer drawn in; this reads every output whole,
// in its own device pixels and without the pointer.

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace tintwell {

/// What one output showed, named as the compositor names it ("HEADLESS-1", "DP-2").
struct OutputPicture
{
    QString name; ///< empty where the compositor does not tell it (before wl_output 4)
    QImage image; ///< the output's device pixels, RGB32
};

/// Every output's picture, read on a connection of its own to the compositor of WAYLAND_DISPLAY.
/// nullopt when there is no such compositor or it does not offer the protocol (then the portal
/// is the way); an empty list when it offers it but a read failed. Waits up to five seconds for
/// each output, so it runs off the GUI thread; a thread asked to stop (requestInterruption) has
/// its read given up within a tenth of a second, as a failed read.
std::optional<std::vector<OutputPicture>> captureWlrOutputs();

} // namespace tintwell
