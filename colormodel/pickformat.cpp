#include "colormodel/pickformat.h"

#include "colormodel/cssforms.h"

namespace tintwell {

namespace {

constexpr std::array<PickFormat, kPickFormatNames.size()> kNamedFormats{
    PickFormat::Hex, PickFormat::HexUpper, PickFormat::Rgb, PickFormat::Hsl, PickFormat::Decimal, PickFormat::Channels};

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
    colour &= 0xFF'FFFF;
    switch (format) {
    case PickFormat::Hex: return copyFormText(colour, CopyForm::CssHex);
    case PickFormat::HexUpper: return modColor::hexText(colour);
    case PickFormat::Rgb: return copyFormText(colour, CopyForm::CssRgb);
    case PickFormat::Hsl: return copyFormText(colour, CopyForm::CssHsl);
    case PickFormat::Decimal: return modColor::decimalText(colour);
    case PickFormat::Channels: return modColor::channelText(colour);
    }
    return modColor::hexText(colour);
}

} // namespace tintwell
