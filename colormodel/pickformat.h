#pragma once

// How the command-line pick (tintwell --pick --format NAME) prints the colour it took, one line
// a script reads. Plain C++: no Qt, no widgets.

#include "colormodel/modcolor.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tintwell {

enum class PickFormat {
    Hex,      ///< "hex": "#3572a5", CSS hex in lower case
    HexUpper, ///< "HEX": "#3572A5", the program's own hex form; the default
    Rgb,      ///< "rgb": "rgb(53, 114, 165)"
    Hsl,      ///< "hsl": "hsl(207, 51%, 43%)", CSS rounding
    Decimal,  ///< "decimal": "10842677", red + 256 * green + 65536 * blue
    Channels, ///< "channels": "53,114,165", the program's r,g,b form
    Hwb,      ///< "hwb": "hwb(207.3 20.8% 35.3%)"
    Lab,      ///< "lab": "lab(45.82 -7.38 -33.83)", CIE Lab on D50
    Lch,      ///< "lch": "lch(45.82 34.62 257.7)"
    Oklab,    ///< "oklab": "oklab(0.5354 -0.04074 -0.0937)"
    Oklch,    ///< "oklch": "oklch(0.5354 0.10218 246.5)"
    Name,     ///< "name": "steelblue", or the nearest name led by "~" ("~steelblue")
};

inline constexpr PickFormat kDefaultPickFormat = PickFormat::HexUpper;

/// The names --format takes, in the order --help lists them.
inline constexpr std::array<std::string_view, 12> kPickFormatNames{"hex", "HEX", "rgb", "hsl",   "decimal", "channels",
                                                                   "hwb", "lab", "lch", "oklab", "oklch",   "name"};

/// The format a --format value names, as written: "hex" and "HEX" are two formats, "Hex", " hex"
/// and "" none. Nothing for a name not in kPickFormatNames.
std::optional<PickFormat> pickFormatNamed(std::string_view name);

/// The colour (0..16777215; bits 24..31 are ignored) written in the format, without a line end.
std::string pickFormatText(ColorValue colour, PickFormat format);

} // namespace tintwell
