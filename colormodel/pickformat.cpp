#include "colormodel/pickformat.h"

#include "colormodel/cssforms.h"

namespace tintwell {

namespace {

constexpr std::array<PickFormat, kPickFormatNames.size()> kNamedFormats{
    PickFormat::Hex, PickFormat::HexUpper, PickFormat::Rgb, PickFormat::Hsl, PickFormat::Decimal, PickFormat::Channels};

} // namespace

std::optional<PickFormat> PickFormatNamed(std::string_view name)
{
    for (std::size_t i = 0; i < kPickFormatNames.size(); ++i) {
        if (kPickFormatNames[i] == name)
            return kNamedFormats[i];
    }
    return std::nullopt;
}

std::string PickFormatText(ColorValue colour, PickFormat format)
{
    colour &= 0xFF'FFFF;
    switch (format) {
    case PickFormat::Hex: return CopyFormText(colour, CopyForm::CssHex);
    case PickFormat::HexUpper: return modColor::HexText(colour);
    case PickFormat::Rgb: return CopyFormText(colour, CopyForm::CssRgb);
    case PickFormat::Hsl: return CopyFormText(colour, CopyForm::CssHsl);
    case PickFormat::Decimal: return modColor::DecimalText(colour);
    case PickFormat::Channels: return modColor::ChannelText(colour);
    }
    return modColor::HexText(colour);
}

} // namespace tintwell
