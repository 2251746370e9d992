/*
 * Turns a format name into a PickFormat and writes a colour in that format. The lookup walks two
 * parallel arrays; the writer masks the colour once, then hands it to the modColor, copy-form,
 * CSS-form or colour-name code.
 */
#include "colormodel/pickformat.h"

#include "colormodel/csscolour.h"
#include "colormodel/cssforms.h"
#include "colormodel/cssnames.h"

namespace tintwell {

namespace {

// Entry i is the format for kPickFormatNames[i], so both arrays must change together. A missing
// entry would still compile and become PickFormat::Hex, the zero value.
constexpr std::array<PickFormat, kPickFormatNames.size()> kNamedFormats{
    PickFormat::Hex,     PickFormat::HexUpper, PickFormat::Rgb,   PickFormat::Hsl,
    PickFormat::Decimal, PickFormat::Channels, PickFormat::Hwb,   PickFormat::Lab,
    PickFormat::Lch,     PickFormat::Oklab,    PickFormat::Oklch, PickFormat::Name};

} // namespace

std::optional<PickFormat> pickFormatNamed(std::string_view name)
{
    for (std::size_t i = 0; i < kPickFormatNames.size(); ++i) {
        if (kPickFormatNames[i] == name)
            return kNamedFormats[i];
    }
    return std::nullopt;
}

std::string pickFormatText(ColorValue colour, PickFormat format)
{
    // The modColor writers take only 0..16777215. kNoColor (-1) becomes 16777215 here and so
    // prints as white.
    colour &= 0xFF'FFFF;
    switch (format) {
    case PickFormat::Hex: return copyFormText(colour, CopyForm::CssHex);
    case PickFormat::HexUpper: return modColor::hexText(colour);
    case PickFormat::Rgb: return copyFormText(colour, CopyForm::CssRgb);
    case PickFormat::Hsl: return copyFormText(colour, CopyForm::CssHsl);
    case PickFormat::Decimal: return modColor::decimalText(colour);
    case PickFormat::Channels: return modColor::channelText(colour);
    case PickFormat::Hwb: return cssFormText(colour, CssForm::Hwb);
    case PickFormat::Lab: return cssFormText(colour, CssForm::Lab);
    case PickFormat::Lch: return cssFormText(colour, CssForm::Lch);
    case PickFormat::Oklab: return cssFormText(colour, CssForm::Oklab);
    case PickFormat::Oklch: return cssFormText(colour, CssForm::Oklch);
    case PickFormat::Name: {
        // Plain ASCII for scripts: "~" marks a nearest name.
        const CssColourName name = cssColourName(colour);
        std::string text = name.exact ? "" : "~";
        text.append(name.name);
        return text;
    }
    }
    // Reached only when format holds a value that is no enumerator; the text is then the same as
    // for HexUpper.
    return modColor::hexText(colour);
}

} // namespace tintwell
