#pragma once

// The colour a text stands for when it comes from outside the colour boxes: a text dropped on the
// window.

#include "colormodel/modcolor.h"

#include <QString>

#include <optional>

namespace tintwell {

/// The colour text names, blanks around it allowed: "#RRGGBB" or "RRGGBB" with at least one
/// letter among the six digits (hex, either case), "r,g,b" (three whole channels 0..255) or a
/// decimal value 0..16777215, each read with the reader of the colour box for that form; else any
/// colour text in a CSS form or a CSS name (its alpha left out); nothing for any other text.
std::optional<ColorValue> colourFromText(const QString& text);

} // namespace tintwell
