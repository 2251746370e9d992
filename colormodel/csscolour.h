#pragma once

// Colour texts in every CSS Color 4 form, and the program's own: the reader of a whole text as a
// colour, the conversions between sRGB and the spaces CSS names (HWB, CIE Lab and LCH on D50,
// OKLab and OKLCH), and the writers of those forms. Plain C++: no Qt, no widgets.

#include "colormodel/modcolor.h"

#include <optional>
#include <string>
#include <string_view>

namespace tintwell {

/// A colour read from a text, at 8 bits a channel.
struct CssColourReading
{
    ColorValue colour = kBlack; ///< 0..16777215
    /// The text gave an alpha below 1 (a fourth hex pair, "/ 50%", rgba(…, 0.5), transparent),
    /// which the colour leaves out.
    bool alphaDropped = false;
    /// The text lay outside sRGB by more than half an 8-bit step and was brought in by CSS Color
    /// 4's gamut mapping (OKLCH chroma reduction, then clipping).
    bool gamutMapped = false;

    friend bool operator==(const CssColourReading&, const CssColourReading&) = default;
};

/// Reads a whole text, spaces (and tabs, line ends) around it allowed, as one colour:
/// - "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" (any case);
/// - rgb(), rgba(), hsl(), hsla() with commas (CSS's legacy form, no "none") or spaces and an
///   optional "/ alpha"; hwb(), lab(), lch(), oklab(), oklch(), and color() in srgb, srgb-linear
///   and display-p3; numbers, percentages, "none", angles in deg, grad, rad and turn;
/// - the 148 CSS named colours and "transparent", in any case;
/// - the program's own forms: the decimal value "16777215" (0..16777215), the channels
///   "255,128,0" (three integers 0..255), "0xE34C26" (red in the high byte) and
///   "QColor(227, 76, 38)".
/// Function names, units and keywords are read in any case. rgb(), hsl() and hwb() values beyond
/// their ranges are clamped as CSS clamps them when it parses; lab(), lch(), oklab(), oklch() and
/// color() values outside sRGB are gamut mapped. Nothing for a text that is not a whole colour.
std::optional<CssColourReading> readCssColour(std::string_view text);

/// The further CSS forms a colour is written in.
enum class CssForm {
    Hwb,   ///< "hwb(207.3 20.8% 35.3%)": hue 1 decimal, whiteness and blackness 1
    Lab,   ///< "lab(45.82 -7.38 -33.83)": CIE Lab on D50, as CSS has it; 2 decimals
    Lch,   ///< "lch(45.82 34.62 257.7)": 2 decimals each
    Oklab, ///< "oklab(0.5354 -0.04074 -0.0937)": lightness 4 decimals, a and b 5
    Oklch, ///< "oklch(0.5354 0.10218 246.5)": lightness 4, chroma 5, hue 2
};

/// The colour (bits 24..31 ignored) in the given form, in CSS Color 4's space-separated syntax,
/// each number with the fewest decimals that read back as the same 8-bit colour, trailing zeros
/// left out. A grey's hue is written 0.
std::string cssFormText(ColorValue colour, CssForm form);

/// The exact values behind the written forms, for checks: CIE Lab (D50), OKLab, and HWB's hue
/// (degrees 0..360), whiteness and blackness (0..100).
struct ColourCoordinates
{
    double first = 0;
    double second = 0;
    double third = 0;
};
ColourCoordinates labOf(ColorValue colour);
ColourCoordinates oklabOf(ColorValue colour);

} // namespace tintwell
