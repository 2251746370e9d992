#include "palette/grids.h"

#include "surface/picturesurface.h"

namespace tintwell {

namespace {

void drawCell(PictureSurface& panel, int column, int row, double w, double h, ColorValue colour,
              ColorValue mark)
{
    const double x1 = column * w, y1 = row * h, x2 = (column + 1) * w, y2 = (row + 1) * h;
    panel.FilledBox(x1, y1, x2, y2, colour);
    panel.Box(x1, y1, x2, y2, colour == mark ? kWhite : kBlack);
}

} // namespace

void DrawStandardGrid(PictureSurface& panel, std::span<const ColorValue> palette, ColorValue mark)
{
    panel.Cls();
    const double w = panel.ScaleWidth() / kStandardGridColumns;
    const double h = panel.ScaleHeight() / kStandardGridRows;
    std::size_t k = 0;
    for (int c = 0; c < kStandardGridColumns; ++c) {
        for (int r = 0; r < kStandardGridRows && k < palette.size(); ++r, ++k)
            drawCell(panel, c, r, w, h, palette[k], mark);
    }
}

void DrawWebGrid(PictureSurface& panel, std::span<const ColorValue> colours, ColorValue mark)
{
    panel.Cls();
    const double w = panel.ScaleWidth() / kWebGridColumns;
    const double h = panel.ScaleHeight() / kWebGridRows;
    std::size_t k = 0;
    for (int r = 0; r < kWebGridRows; ++r) {
        for (int c = 0; c < kWebGridColumns && k < colours.size(); ++c, ++k)
            drawCell(panel, c, r, w, h, colours[k], mark);
    }
}

} // namespace tintwell
