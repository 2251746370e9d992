#pragma once

// The blend bar drawn in the large colour field: 256 columns blending one colour into another,
// with an inverted ruler numbered 1 to 9 over it.

#include "colormodel/modcolor.h"

namespace tintwell {

class PictureSurface;

inline constexpr int kBlendColumns = 256;

/// Column i (0..255) of the blend from first to second (both 0..16777215): each channel
/// ((255 - i) * c1 + i * c2) / 255 rounded, then quantised to depth (1, 8 or 51).
ColorValue blendColumnColor(int i, ColorValue first, ColorValue second, int depth);

/// Draws the columns, the ruler line at two thirds of the height (inverted), the ticks
/// (inverted) every tenth of the width and the numbers 1 to 9 in the fore colour, 7 pt Arial,
/// onto the field's persistent image, each column quantised to depth. Leaves the draw mode at copy.
void drawBlendBar(PictureSurface& field, ColorValue first, ColorValue second, int depth);

} // namespace tintwell
