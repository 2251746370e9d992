#pragma once

// The 148 named colours of CSS Color 4 (the 140 web colours, the seven "grey" spellings beside
// their "gray" twins, and rebeccapurple), and the name of a colour: its own, or the nearest one.
// Plain C++: no Qt, no widgets.

#include "colormodel/modcolor.h"

#include <array>
#include <optional>
#include <string_view>

namespace tintwell {

struct CssNamedColour
{
    std::string_view name; ///< lower case
    ColorValue value;
};

inline constexpr int kCssNamedColourCount = 148;

/// The named colours in alphabetical order.
extern const std::array<CssNamedColour, kCssNamedColourCount> kCssNamedColours;

/// The colour a name stands for, the name matched in any case ("SteelBlue"); nothing for a text
/// that is not one of the 148 names (spaces around it are not taken away).
std::optional<ColorValue> cssNamedColour(std::string_view name);

/// The name of a colour (bits 24..31 ignored): the first in alphabetical order of the names that
/// are exactly this colour ("aqua" before "cyan", "gray" before "grey"), or else the name whose
/// colour lies nearest in OKLab (Euclidean distance), the first in alphabetical order at a tie.
struct CssColourName
{
    std::string_view name;
    bool exact = false;
};
CssColourName cssColourName(ColorValue colour);

} // namespace tintwell
