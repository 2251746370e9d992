#pragma once

// The palette panel for the grid tests: 256 x 256 inner pixels on a background of no grid
// colour, so that any pixel a drawing misses shows.

#include "colormodel/colortables.h"
#include "surface/picturesurface.h"

#include <memory>
#include <vector>

namespace tintwell::fixture {

inline constexpr ColorValue kPanelBackground = 0x010203;

inline std::unique_ptr<PictureSurface> makePanel()
{
    auto panel = std::make_unique<PictureSurface>();
    panel->resize(260, 260);
    panel->setBackColor(kPanelBackground);
    return panel;
}

/// The web colours in list order.
inline std::vector<ColorValue> webColours()
{
    std::vector<ColorValue> colours;
    for (const WebColor& colour : kWebColors)
        colours.push_back(colour.value);
    return colours;
}

} // namespace tintwell::fixture
