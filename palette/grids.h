#pragma once

// The two swatch grids of the palette panel. Each drawing starts with Cls, which keeps a picture
// assigned to the panel (the shade square) under the cells.

#include "colormodel/modcolor.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tintwell {

class PictureSurface;

/// The last drawing of one grid, held by whoever draws that grid and handed to every drawing of
/// it. While the panel still holds exactly that drawing, a drawing for another mark differs from
/// it only in the outlines of the cells whose colour equals either mark: the cells tile the
/// panel without overlap, so each outline belongs to one cell alone, and rewriting those outlines
/// leaves every pixel as the whole drawing would. A fresh memo, one of another panel, or a panel
/// drawn on since (its content stamp moved on) gives a whole drawing.
struct GridMemo
{
    const PictureSurface* panel = nullptr;
    std::uint64_t stamp = 0; ///< the panel's contentStamp() just after the drawing
    std::vector<ColorValue> colours;
    ColorValue mark = kNoColor;
};

inline constexpr int kStandardGridColumns = 16;
inline constexpr int kStandardGridRows = 14;
inline constexpr int kWebGridColumns = 12;
inline constexpr int kWebGridRows = 12;

/// The standard palette's 224 colours, column by column from the top, 16 columns of 14 rows,
/// each cell outlined in white when it equals mark and in black otherwise (-1 marks nothing).
/// memo is read and then updated to this drawing.
void drawStandardGrid(PictureSurface& panel, std::span<const ColorValue> palette, ColorValue mark, GridMemo& memo);

/// The place, among the web colours drawWebGrid was given, of the cell at (x, y) on a panel
/// width x height in its scale: 0 for the top-left cell, then row by row; -1 outside the panel.
/// A place beyond the last colour is a cell left undrawn.
int webGridCellAt(double x, double y, double width, double height);

/// The web colours (up to 140) row by row from the left, 12 x 12; the cells after the last
/// colour are not drawn. memo as for drawStandardGrid.
void drawWebGrid(PictureSurface& panel, std::span<const ColorValue> colours, ColorValue mark, GridMemo& memo);

} // namespace tintwell
