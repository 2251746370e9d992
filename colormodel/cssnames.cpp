/*
 * Maps between CSS colour names and packed colours through one constant table, scanned from the
 * top in both directions. Name to colour is a comparison that ignores ASCII case. Colour to name
 * first looks for an equal value and, failing that, measures the distance to each table row in
 * OKLab, using coordinates that are worked out once and then kept. Both lookups depend on how the
 * table is written: its order settles which of several equal names is returned, and its spelling
 * must be lower case.
 */
#include "colormodel/cssnames.h"

#include "colormodel/csscolour.h"

#include <algorithm>
#include <limits>

namespace tintwell {

// Rows must stay in alphabetical order, since the first of two equal colours gives the name: (255,
// 0, 255) is "fuchsia", not "magenta". The number of rows must match kCssNamedColourCount: too
// many do not compile, while too few leave rows with an empty name at the end, which an empty text
// would then match.
const std::array<CssNamedColour, kCssNamedColourCount> kCssNamedColours{{
    {"aliceblue", rgb(240, 248, 255)},
    {"antiquewhite", rgb(250, 235, 215)},
    {"aqua", rgb(0, 255, 255)},
    {"aquamarine", rgb(127, 255, 212)},
    {"azure", rgb(240, 255, 255)},
    {"beige", rgb(245, 245, 220)},
    {"bisque", rgb(255, 228, 196)},
    {"black", rgb(0, 0, 0)},
    {"blanchedalmond", rgb(255, 235, 205)},
    {"blue", rgb(0, 0, 255)},
    {"blueviolet", rgb(138, 43, 226)},
    {"brown", rgb(165, 42, 42)},
    {"burlywood", rgb(222, 184, 135)},
    {"cadetblue", rgb(95, 158, 160)},
    {"chartreuse", rgb(127, 255, 0)},
    {"chocolate", rgb(210, 105, 30)},
    {"coral", rgb(255, 127, 80)},
    {"cornflowerblue", rgb(100, 149, 237)},
    {"cornsilk", rgb(255, 248, 220)},
    {"crimson", rgb(220, 20, 60)},
    {"cyan", rgb(0, 255, 255)},
    {"darkblue", rgb(0, 0, 139)},
    {"darkcyan", rgb(0, 139, 139)},
    {"darkgoldenrod", rgb(184, 134, 11)},
    {"darkgray", rgb(169, 169, 169)},
    {"darkgreen", rgb(0, 100, 0)},
    {"darkgrey", rgb(169, 169, 169)},
    {"darkkhaki", rgb(189, 183, 107)},
    {"darkmagenta", rgb(139, 0, 139)},
    {"darkolivegreen", rgb(85, 107, 47)},
    {"darkorange", rgb(255, 140, 0)},
    {"darkorchid", rgb(153, 50, 204)},
    {"darkred", rgb(139, 0, 0)},
    {"darksalmon", rgb(233, 150, 122)},
    {"darkseagreen", rgb(143, 188, 143)},
    {"darkslateblue", rgb(72, 61, 139)},
    {"darkslategray", rgb(47, 79, 79)},
    {"darkslategrey", rgb(47, 79, 79)},
    {"darkturquoise", rgb(0, 206, 209)},
    {"darkviolet", rgb(148, 0, 211)},
    {"deeppink", rgb(255, 20, 147)},
    {"deepskyblue", rgb(0, 191, 255)},
    {"dimgray", rgb(105, 105, 105)},
    {"dimgrey", rgb(105, 105, 105)},
    {"dodgerblue", rgb(30, 144, 255)},
    {"firebrick", rgb(178, 34, 34)},
    {"floralwhite", rgb(255, 250, 240)},
    {"forestgreen", rgb(34, 139, 34)},
    {"fuchsia", rgb(255, 0, 255)},
    {"gainsboro", rgb(220, 220, 220)},
    {"ghostwhite", rgb(248, 248, 255)},
    {"gold", rgb(255, 215, 0)},
    {"goldenrod", rgb(218, 165, 32)},
    {"gray", rgb(128, 128, 128)},
    {"green", rgb(0, 128, 0)},
    {"greenyellow", rgb(173, 255, 47)},
    {"grey", rgb(128, 128, 128)},
    {"honeydew", rgb(240, 255, 240)},
    {"hotpink", rgb(255, 105, 180)},
    {"indianred", rgb(205, 92, 92)},
    {"indigo", rgb(75, 0, 130)},
    {"ivory", rgb(255, 255, 240)},
    {"khaki", rgb(240, 230, 140)},
    {"lavender", rgb(230, 230, 250)},
    {"lavenderblush", rgb(255, 240, 245)},
    {"lawngreen", rgb(124, 252, 0)},
    {"lemonchiffon", rgb(255, 250, 205)},
    {"lightblue", rgb(173, 216, 230)},
    {"lightcoral", rgb(240, 128, 128)},
    {"lightcyan", rgb(224, 255, 255)},
    {"lightgoldenrodyellow", rgb(250, 250, 210)},
    {"lightgray", rgb(211, 211, 211)},
    {"lightgreen", rgb(144, 238, 144)},
    {"lightgrey", rgb(211, 211, 211)},
    {"lightpink", rgb(255, 182, 193)},
    {"lightsalmon", rgb(255, 160, 122)},
    {"lightseagreen", rgb(32, 178, 170)},
    {"lightskyblue", rgb(135, 206, 250)},
    {"lightslategray", rgb(119, 136, 153)},
    {"lightslategrey", rgb(119, 136, 153)},
    {"lightsteelblue", rgb(176, 196, 222)},
    {"lightyellow", rgb(255, 255, 224)},
    {"lime", rgb(0, 255, 0)},
    {"limegreen", rgb(50, 205, 50)},
    {"linen", rgb(250, 240, 230)},
    {"magenta", rgb(255, 0, 255)},
    {"maroon", rgb(128, 0, 0)},
    {"mediumaquamarine", rgb(102, 205, 170)},
    {"mediumblue", rgb(0, 0, 205)},
    {"mediumorchid", rgb(186, 85, 211)},
    {"mediumpurple", rgb(147, 112, 219)},
    {"mediumseagreen", rgb(60, 179, 113)},
    {"mediumslateblue", rgb(123, 104, 238)},
    {"mediumspringgreen", rgb(0, 250, 154)},
    {"mediumturquoise", rgb(72, 209, 204)},
    {"mediumvioletred", rgb(199, 21, 133)},
    {"midnightblue", rgb(25, 25, 112)},
    {"mintcream", rgb(245, 255, 250)},
    {"mistyrose", rgb(255, 228, 225)},
    {"moccasin", rgb(255, 228, 181)},
    {"navajowhite", rgb(255, 222, 173)},
    {"navy", rgb(0, 0, 128)},
    {"oldlace", rgb(253, 245, 230)},
    {"olive", rgb(128, 128, 0)},
    {"olivedrab", rgb(107, 142, 35)},
    {"orange", rgb(255, 165, 0)},
    {"orangered", rgb(255, 69, 0)},
    {"orchid", rgb(218, 112, 214)},
    {"palegoldenrod", rgb(238, 232, 170)},
    {"palegreen", rgb(152, 251, 152)},
    {"paleturquoise", rgb(175, 238, 238)},
    {"palevioletred", rgb(219, 112, 147)},
    {"papayawhip", rgb(255, 239, 213)},
    {"peachpuff", rgb(255, 218, 185)},
    {"peru", rgb(205, 133, 63)},
    {"pink", rgb(255, 192, 203)},
    {"plum", rgb(221, 160, 221)},
    {"powderblue", rgb(176, 224, 230)},
    {"purple", rgb(128, 0, 128)},
    {"rebeccapurple", rgb(102, 51, 153)},
    {"red", rgb(255, 0, 0)},
    {"rosybrown", rgb(188, 143, 143)},
    {"royalblue", rgb(65, 105, 225)},
    {"saddlebrown", rgb(139, 69, 19)},
    {"salmon", rgb(250, 128, 114)},
    {"sandybrown", rgb(244, 164, 96)},
    {"seagreen", rgb(46, 139, 87)},
    {"seashell", rgb(255, 245, 238)},
    {"sienna", rgb(160, 82, 45)},
    {"silver", rgb(192, 192, 192)},
    {"skyblue", rgb(135, 206, 235)},
    {"slateblue", rgb(106, 90, 205)},
    {"slategray", rgb(112, 128, 144)},
    {"slategrey", rgb(112, 128, 144)},
    {"snow", rgb(255, 250, 250)},
    {"springgreen", rgb(0, 255, 127)},
    {"steelblue", rgb(70, 130, 180)},
    {"tan", rgb(210, 180, 140)},
    {"teal", rgb(0, 128, 128)},
    {"thistle", rgb(216, 191, 216)},
    {"tomato", rgb(255, 99, 71)},
    {"turquoise", rgb(64, 224, 208)},
    {"violet", rgb(238, 130, 238)},
    {"wheat", rgb(245, 222, 179)},
    {"white", rgb(255, 255, 255)},
    {"whitesmoke", rgb(245, 245, 245)},
    {"yellow", rgb(255, 255, 0)},
    {"yellowgreen", rgb(154, 205, 50)},
}};

namespace {

// Changes only the ASCII letters A to Z, independent of the locale; other bytes, such as those of
// UTF-8 letters, pass through unchanged and so match no name.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

std::optional<ColorValue> cssNamedColour(std::string_view name)
{
    for (const CssNamedColour& entry : kCssNamedColours) {
        // The sizes are compared first because std::equal takes its length from the typed name
        // alone: without this check "blue" would match the start of a longer name, and a typed
        // name longer than the entry would be read past the entry's end. Only the typed side is
        // lowered, so a capital in the table could never match.
        if (entry.name.size() == name.size()
            && std::equal(name.begin(), name.end(), entry.name.begin(),
                          [](char typed, char own) { return lowered(typed) == own; }))
            return entry.value;
    }
    // "transparent" ends here too, as it has no row in the table.
    return std::nullopt;
}

CssColourName cssColourName(ColorValue colour)
{
    // The table values have no bits above the low 24, so without the mask 0x01FFFFFF would miss
    // the row for white.
    colour &= 0xFF'FFFF;
    for (const CssNamedColour& entry : kCssNamedColours) {
        if (entry.value == colour)
            return {entry.name, true};
    }
    // The table's OKLab coordinates, computed once.
    static const std::array<ColourCoordinates, kCssNamedColourCount> places = [] {
        // Filled on the first call that finds no exact match; later calls reuse it. Initialisation
        // of a local static is thread-safe in C++.
        std::array<ColourCoordinates, kCssNamedColourCount> result;
        // Place i belongs to table row i, which lets the index found below pick the name.
        for (std::size_t i = 0; i < result.size(); ++i)
            result[i] = oklabOf(kCssNamedColours[i].value);
        return result;
    }();
    const ColourCoordinates own = oklabOf(colour);
    // Starting at infinity lets the first row's finite distance win, so found is always backed by
    // a measured row.
    double nearest = std::numeric_limits<double>::infinity();
    std::size_t found = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const double dl = places[i].first - own.first;
        const double da = places[i].second - own.second;
        const double db = places[i].third - own.third;
        // The square root is left out because it would not change which row is nearest:
        // differences of 0.03, 0 and 0.04 give 0.0025, the square of 0.05.
        const double distance = dl * dl + da * da + db * db;
        // Strictly less, so a later row at the same distance does not replace an earlier one: a
        // colour nearest to both "gray" and "grey" keeps "gray". With <= the later spelling would
        // win.
        if (distance < nearest) {
            nearest = distance;
            found = i;
        }
    }
    // The name is a view of the table's string literal, so it stays valid for the whole run and
    // the caller has nothing to free.
    return {kCssNamedColours[found].name, false};
}

} // namespace tintwell
