#pragma once

// The two constant colour tables: the named web colours (held by the main window's hidden web
// list) and the 224-entry standard palette drawn by the standard grid.

#include "colormodel/modcolor.h"

#include <array>
#include <functional>
#include <string_view>

namespace tintwell {

struct WebColor
{
    std::string_view name;
    ColorValue value;
};

/// Text and data of the web list's first item, which stands for a colour without a web name.
inline constexpr std::string_view kNotInListText = "[not in the list]";

inline constexpr int kWebColorCount = 140;
inline constexpr int kStandardPaletteCount = 224;

/// The 140 named web colours in list order (alphabetical), list items 1 to 140.
extern const std::array<WebColor, kWebColorCount> kWebColors;

/// The standard palette as constant data; entry k of the palette is element k - 1.
extern const std::array<ColorValue, kStandardPaletteCount> kStandardColors;

namespace modColor {

/// Appends "[not in the list]" (data -1) and then the 140 web colours to a list through
/// appendItem(text, data), without clearing it first.
void LoadColorTables(const std::function<void(std::string_view text, ColorValue data)>& appendItem);

} // namespace modColor
} // namespace tintwell
