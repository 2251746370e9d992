#pragma once

// The shade square: a 256 x 256 mix of one colour with white and black, laid out as a 24-bit
// bitmap file in memory.

#include "colormodel/modcolor.h"

#include <cstdint>
#include <vector>

namespace tintwell {

inline constexpr int kShadeSquareSize = 256;

/// One channel of the square at screen pixel (x, y), before quantisation:
/// (255 - x) + C * x * (255 - y) / 65025, rounded (a half cannot occur).
int shadeChannel(int channel, int x, int y);

/// The bitmap file bytes for colour (0..16777215, not quantised itself): a zeroed 54-byte header
/// and the pixels bottom row first, blue-green-red, each channel quantised to depth (1, 8 or 51).
/// Top-left is white, top-right the colour, bottom-right black.
std::vector<std::uint8_t> shadeSquareBuffer(ColorValue colour, int depth);

} // namespace tintwell
