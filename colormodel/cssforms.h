#pragma once

// The further forms a colour can be copied in (CSS, C and Qt code) and its WCAG 2 contrast
// against white and black. Plain C++: no Qt, no widgets.
//
// Every function takes a ColorValue and reads only its low 24 bits (red, green, blue); bits
// 24..31 are ignored, so a value typed beyond 16777215 gives the forms of the colour it shows.

#include "colormodel/modcolor.h"

#include <array>
#include <string>

namespace tintwell {

/// The forms of the "Copy as" menu, in its order.
enum class CopyForm {
    CssHex,     ///< "#e34c26": CSS hex, lower case
    CssRgb,     ///< "rgb(227, 76, 38)"
    CssHsl,     ///< "hsl(12, 77%, 52%)"
    HexLiteral, ///< "0xE34C26": a C, C++, Python or JavaScript literal, red in the high byte
    QColorCall, ///< "QColor(227, 76, 38)"
    CssHwb,     ///< "hwb(207.3 20.8% 35.3%)", as csscolour.h writes it
    CssLab,     ///< "lab(45.82 -7.38 -33.83)"
    CssLch,     ///< "lch(45.82 34.62 257.7)"
    CssOklab,   ///< "oklab(0.5354 -0.04074 -0.0937)"
    CssOklch,   ///< "oklch(0.5354 0.10218 246.5)"
    CssName,    ///< "steelblue", or the nearest name led by "≈ " ("≈ steelblue")
};

inline constexpr std::array<CopyForm, 11> kCopyForms{CopyForm::CssHex,     CopyForm::CssRgb,     CopyForm::CssHsl,
                                                     CopyForm::HexLiteral, CopyForm::QColorCall, CopyForm::CssHwb,
                                                     CopyForm::CssLab,     CopyForm::CssLch,     CopyForm::CssOklab,
                                                     CopyForm::CssOklch,   CopyForm::CssName};

/// The colour written in the given form (UTF-8).
std::string copyFormText(ColorValue colour, CopyForm form);

/// Hue 0..359 degrees, saturation and lightness 0..100 percent, each the exact value rounded to
/// the nearest integer with a half rounding up (toward +infinity, as CSS rounds). A hue that
/// rounds to 360 is 0; a grey has hue 0 and saturation 0.
struct CssHsl
{
    int hue = 0;
    int saturation = 0;
    int lightness = 0;
};
CssHsl toCssHsl(ColorValue colour);

/// WCAG 2 relative luminance, 0 (black) .. 1 (white), from the sRGB channels.
double relativeLuminance(ColorValue colour);

/// WCAG 2 contrast ratio of two colours, 1 .. 21, the lighter one's luminance first.
double contrastRatio(ColorValue first, ColorValue second);

/// The highest WCAG 2 level a contrast ratio passes for text: AAA from 7, AA from 4.5, AA for
/// large text only from 3, none below. Thresholds are exact (4.499 is not AA).
enum class ContrastLevel { None, AALargeText, AA, AAA };
ContrastLevel contrastLevelOf(double ratio);

/// The ratio cut (not rounded) to two decimals, so that the figure shown never passes a
/// threshold the ratio misses: 4.4999 shows as 4.49.
double contrastRatioShown(double ratio);

} // namespace tintwell
