/*
 * Turns one packed colour into display text and WCAG contrast figures. Text requests pass through
 * a single switch, which formats the hex, rgb, hsl and QColor texts here and hands the remaining
 * forms to the CSS writer and the colour name lookup. The contrast chain runs from channel to
 * luminance to ratio, and a ratio can then be graded or cut for display. No state is kept between
 * calls.
 */
#include "colormodel/cssforms.h"

#include "colormodel/csscolour.h"
#include "colormodel/cssnames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tintwell {

namespace {

// The order of the fields matters: callers unpack them by position as [r, g, b].
struct Channels
{
    int red;
    int green;
    int blue;
};

Channels channelsOf(ColorValue colour) { return {red(colour), green(colour), blue(colour)}; }

// numerator / denominator (both >= 0, denominator > 0) to the nearest integer, a half upward;
// integer arithmetic, so that exact halves are met exactly.
int roundedQuotient(long long numerator, long long denominator)
{
    // Adding half the divisor before the truncating division rounds: 5 / 2 becomes (10 + 2) / 4 =
    // 3.
    return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

double linearChannel(int channel)
{
    const double c = channel / 255.0;
    // The limit falls between channel 10 (0.0392, straight line) and 11 (0.0431, power curve);
    // channel 128 gives about 0.216.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

template <typename... Args>
std::string formatted(const char* format, Args... args)
{
    char buffer[32];
    // snprintf returns the untruncated length, so a format must give at most 31 characters; the
    // longest here, "QColor(255, 255, 255)", takes 21.
    const int length = std::snprintf(buffer, sizeof buffer, format, args...);
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace

CssHsl toCssHsl(ColorValue colour)
{
    const auto [r, g, b] = channelsOf(colour);
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    const int delta = max - min;
    const int sum = max + min; // lightness = sum / 510
    CssHsl hsl;
    hsl.lightness = roundedQuotient(100LL * sum, 510);
    // Greys must leave before the divisions below: delta divides the hue, and for white 510 - sum
    // is 0.
    if (delta == 0)
        return hsl;
    // Saturation = delta / (1 - |2L - 1|) in 0..255 units: delta / sum below half lightness,
    // delta / (510 - sum) above.
    hsl.saturation = roundedQuotient(100LL * delta, sum <= 255 ? sum : 510 - sum);
    // Hue in sixths of the circle: the sector of the largest channel plus the offset within it,
    // as the fraction (sector * delta + offset) / delta of 60 degrees.
    long long sixths = 0;
    // For (227, 76, 38) delta is 189 and the offset 38, so the hue is 60 * 38 / 189, rounded to
    // 12.
    if (max == r)
        sixths = (g - b) >= 0 ? (g - b) : 6LL * delta + (g - b);
    else if (max == g)
        sixths = 2LL * delta + (b - r);
    else
        sixths = 4LL * delta + (r - g);
    // (255, 0, 1) gives 359.76, which rounds to 360 and wraps to 0.
    hsl.hue = roundedQuotient(60 * sixths, delta) % 360;
    return hsl;
}

std::string copyFormText(ColorValue colour, CopyForm form)
{
    const auto [r, g, b] = channelsOf(colour);
    switch (form) {
    case CopyForm::CssHex: return formatted("#%02x%02x%02x", r, g, b);
    case CopyForm::CssRgb: return formatted("rgb(%d, %d, %d)", r, g, b);
    case CopyForm::CssHsl: {
        const CssHsl hsl = toCssHsl(colour);
        return formatted("hsl(%d, %d%%, %d%%)", hsl.hue, hsl.saturation, hsl.lightness);
    }
    case CopyForm::HexLiteral: return formatted("0x%02X%02X%02X", r, g, b);
    case CopyForm::QColorCall: return formatted("QColor(%d, %d, %d)", r, g, b);
    case CopyForm::CssHwb: return cssFormText(colour, CssForm::Hwb);
    case CopyForm::CssLab: return cssFormText(colour, CssForm::Lab);
    case CopyForm::CssLch: return cssFormText(colour, CssForm::Lch);
    case CopyForm::CssOklab: return cssFormText(colour, CssForm::Oklab);
    case CopyForm::CssOklch: return cssFormText(colour, CssForm::Oklch);
    case CopyForm::CssName: {
        const CssColourName name = cssColourName(colour);
        // A nearest name is led by "≈ " in UTF-8.
        std::string text = name.exact ? "" : "\xE2\x89\x88 ";
        text.append(name.name);
        return text;
    }
    }
    // Reached only by a value that is none of the enumerators; it gives an empty text.
    return {};
}

double relativeLuminance(ColorValue colour)
{
    const auto [r, g, b] = channelsOf(colour);
    // The weights add up to 1, so white gives 1.
    return 0.2126 * linearChannel(r) + 0.7152 * linearChannel(g) + 0.0722 * linearChannel(b);
}

double contrastRatio(ColorValue first, ColorValue second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    // The 0.05 keeps the divisor above 0 for black: white on black is 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

ContrastLevel contrastLevelOf(double ratio)
{
    if (ratio >= 7.0)
        return ContrastLevel::AAA;
    if (ratio >= 4.5)
        return ContrastLevel::AA;
    if (ratio >= 3.0)
        return ContrastLevel::AALargeText;
    return ContrastLevel::None;
}

double contrastRatioShown(double ratio) { return std::floor(ratio * 100.0) / 100.0; }

} // namespace tintwell
