/*
 * Paints a blend of two colours column by column, then lays an inverted ruler over it. Both public
 * functions compute a column through blendColumn, so a single colour asked for by index equals the
 * one drawn. The columns have to come first, because the inverted lines take their look from what
 * is already there.
 */
#include "palette/blendbar.h"

#include "surface/picturesurface.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace tintwell {

namespace {

using Channels = std::array<std::uint8_t, 3>;

ColorValue blendColumn(int i, const Channels& a, const Channels& b, int depth)
{
    ColorValue colour = 0;
    // Channel 2 goes in first, so channel 0 ends up in the lowest byte.
    for (int k = 2; k >= 0; --k) {
        // Rounded to nearest; 255 is odd, so no sum lies exactly half-way.
        const int sum = (255 - i) * a[k] + i * b[k];
        colour = colour * 256 + (2 * sum + 255) / 510;
    }
    return modColor::QuantizeColor(colour, depth);
}

} // namespace

ColorValue blendColumnColor(int i, ColorValue first, ColorValue second, int depth)
{
    Channels a{}, b{};
    modColor::SplitBytes(first, a);
    modColor::SplitBytes(second, b);
    return blendColumn(i, a, b, depth);
}

void drawBlendBar(PictureSurface& field, ColorValue first, ColorValue second, int depth)
{
    const PictureSurface::UpdateBatch batch(field);
    const double h = field.ScaleHeight();
    const double w = field.ScaleWidth();
    field.setDrawMode(DrawMode::Copy);
    // The two colours are split once for all the columns.
    Channels a{}, b{};
    modColor::SplitBytes(first, a);
    modColor::SplitBytes(second, b);
    for (int i = 0; i < kBlendColumns; ++i)
        field.Line(i, 0, i, h, blendColumn(i, a, b, depth));

    field.setDrawMode(DrawMode::Invert);
    const double ruler = 2 * h / 3;
    field.Line(0, ruler, w, ruler);

    const double step = std::round(w / 10);
    const double end = std::round(w);
    std::uint8_t counter = 0;
    // A width below 5 rounds step to 0, which would loop for ever. At width 256 the step is 26, so
    // ticks fall at 0, 26, up to 234, and the tick at 0 gets no number.
    for (double l = 0; step > 0 && l <= end; l += step) {
        field.Line(l - 1, ruler - 5, l - 1, ruler);
        field.CurrentX = l - 6;
        field.CurrentY = ruler + 1;
        field.font().setPointSizeF(7);
        field.font().setFamily(QStringLiteral("Arial"));
        if (counter != 0)
            field.Print(counter);
        ++counter;
    }
    field.setDrawMode(DrawMode::Copy);
}

} // namespace tintwell
