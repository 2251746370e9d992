/*
 * Draws two swatch grids that differ in size and cell order, and maps a point back to a cell of
 * the web grid. Both drawing functions hand their layout to drawGrid, which compares the panel
 * with the caller's memo. It then either redraws just the outlines that a new mark changes, or
 * clears the panel and paints the cells afresh, and updates the memo for the next call.
 */
#include "palette/grids.h"

#include "surface/picturesurface.h"

#include <algorithm>
#include <array>

namespace tintwell {

namespace {

struct GridLayout
{
    int columns;
    int rows;
    bool columnByColumn; // else row by row
};

constexpr GridLayout kStandardLayout{kStandardGridColumns, kStandardGridRows, true};
constexpr GridLayout kWebLayout{kWebGridColumns, kWebGridRows, false};

// Visits the cells in drawing order with their column, row and index into the colours.
template <typename Visit>
void forEachCell(const GridLayout& layout, std::size_t count, Visit&& visit)
{
    const int outer = layout.columnByColumn ? layout.columns : layout.rows;
    const int inner = layout.columnByColumn ? layout.rows : layout.columns;
    std::size_t k = 0;
    for (int a = 0; a < outer; ++a) {
        // Once k reaches count, the remaining outer passes visit nothing: 140 web colours fill 11
        // rows of 12 and 8 cells of the last row.
        for (int b = 0; b < inner && k < count; ++b, ++k) {
            if (layout.columnByColumn)
                visit(a, b, k);
            else
                visit(b, a, k);
        }
    }
}

void drawGrid(PictureSurface& panel, const GridLayout& layout, std::span<const ColorValue> colours, ColorValue mark,
              GridMemo& memo)
{
    // Colours beyond the last cell are never shown.
    colours = colours.first(std::min<std::size_t>(colours.size(), std::size_t(layout.columns) * layout.rows));
    const PictureSurface::UpdateBatch batch(panel);
    // The shortcut needs the same panel, untouched since, with equal colours in equal number, and
    // copy mode, since inverted outlines would not come out white or black.
    const bool standing = memo.panel == &panel && memo.stamp == panel.contentStamp()
                          && panel.drawMode() == DrawMode::Copy
                          && std::equal(colours.begin(), colours.end(), memo.colours.begin(), memo.colours.end());
    const double w = panel.ScaleWidth() / layout.columns;
    const double h = panel.ScaleHeight() / layout.rows;
    const auto cellRect = [&](int column, int row) {
        return std::array{column * w, row * h, (column + 1) * w, (row + 1) * h};
    };
    if (standing) {
        if (mark != memo.mark) {
            forEachCell(layout, colours.size(), [&](int column, int row, std::size_t k) {
                const ColorValue colour = colours[k];
                // Skips a cell whose outline stays as it is. When the mark moves from colour 5 to
                // 9, cells of 5 turn black and cells of 9 turn white, while a cell of 7 compares
                // false with both and is left alone.
                if ((colour == mark) == (colour == memo.mark))
                    return;
                const auto [x1, y1, x2, y2] = cellRect(column, row);
                panel.Box(x1, y1, x2, y2, colour == mark ? kWhite : kBlack);
            });
        }
        panel.CurrentX = 0; // where the erasing of a whole drawing leaves them
        panel.CurrentY = 0;
    } else {
        panel.Cls();
        forEachCell(layout, colours.size(), [&](int column, int row, std::size_t k) {
            const ColorValue colour = colours[k];
            const auto [x1, y1, x2, y2] = cellRect(column, row);
            panel.FilledBox(x1, y1, x2, y2, colour);
            panel.Box(x1, y1, x2, y2, colour == mark ? kWhite : kBlack);
        });
    }
    // An inverting drawing depends on what was under it, so only a copying one is remembered.
    if (panel.drawMode() == DrawMode::Copy) {
        memo.panel = &panel;
        // Taken after the last drawing call, as drawing moves the stamp on and an earlier value
        // would not match next time.
        memo.stamp = panel.contentStamp();
        memo.colours.assign(colours.begin(), colours.end());
        memo.mark = mark;
    } else {
        // A null pointer equals no panel's address, so the next call draws the whole grid.
        memo.panel = nullptr;
    }
}

} // namespace

void drawStandardGrid(PictureSurface& panel, std::span<const ColorValue> palette, ColorValue mark, GridMemo& memo)
{
    drawGrid(panel, kStandardLayout, palette, mark, memo);
}

void drawWebGrid(PictureSurface& panel, std::span<const ColorValue> colours, ColorValue mark, GridMemo& memo)
{
    drawGrid(panel, kWebLayout, colours, mark, memo);
}

int webGridCellAt(double x, double y, double width, double height)
{
    // This also keeps a zero width or height away from the divisions below.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return -1;
    // The minimum catches a quotient that rounds up to 12 just inside the right edge. At width 240
    // a column is 20 wide, so x = 45 gives column 2.
    const int column = std::min(kWebGridColumns - 1, static_cast<int>(x / (width / kWebGridColumns)));
    const int row = std::min(kWebGridRows - 1, static_cast<int>(y / (height / kWebGridRows)));
    return row * kWebGridColumns + column;
}

} // namespace tintwell
