#pragma once

// The two swatch grids of the palette panel. Each drawing starts with Cls, which keeps a picture
// assigned to the panel (the shade square) under the cells.

#include "colormodel/modcolor.h"

#include <span>

namespace tintwell {

class PictureSurface;

inline constexpr int kStandardGridColumns = 16;
inline constexpr int kStandardGridRows = 14;
inline constexpr int kWebGridColumns = 12;
inline constexpr int kWebGridRows = 12;

/// The standard palette's 224 colours, column by column from the top, 16 columns of 14 rows,
/// each cell outlined in white when it equals mark and in black otherwise (-1 marks nothing).
void DrawStandardGrid(PictureSurface& panel, std::span<const ColorValue> palette, ColorValue mark);

/// The web colours (up to 140) row by row from the left, 12 x 12; the cells after the last
/// colour are not drawn.
void DrawWebGrid(PictureSurface& panel, std::span<const ColorValue> colours, ColorValue mark);

} // namespace tintwell
