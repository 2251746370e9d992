#include "colormodel/modcolor.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace tintwell::modColor {

namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

/// Digit value 0..15 of a hexadecimal digit in either case, or -1 for any other byte.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

void appendHexByte(std::string& out, int byte)
{
    out += kUpperHexDigits[(byte >> 4) & 0xF];
    out += kUpperHexDigits[byte & 0xF];
}

} // namespace

int QuantizeChannel(int value, int step)
{
    // Values in the top step are nudged up one so that 255 lands on 256 and comes back as 255:
    // this keeps white white at every step.
    const int nudged = value > 255 - step ? value + 1 : value;
    int level = nudged / step * step;
    if (level > 255)
        level -= 1;
    return level;
}

ColorValue QuantizeColor(ColorValue colour, int step)
{
    return rgb(QuantizeChannel(red(colour), step), QuantizeChannel(green(colour), step),
               QuantizeChannel(blue(colour), step));
}

void SplitBytes(std::int32_t value, std::span<std::uint8_t> bytes)
{
    // Worked in 64 bits so that the weight 256^3 times a quotient never wraps.
    std::int64_t rest = value;
    for (std::size_t position = bytes.size(); position >= 1; --position) {
        // Positions from the fifth up (not used by any caller) hold 0 for every 32-bit value.
        const std::int64_t quotient = position > 4 ? 0 : rest / (std::int64_t{1} << (8 * (position - 1)));
        if (quotient < 0 || quotient > 255)
            throw OverflowError("SplitBytes: value does not fit the byte count");
        bytes[position - 1] = static_cast<std::uint8_t>(quotient);
        if (quotient != 0)
            rest -= quotient << (8 * (position - 1));
    }
}

std::vector<std::uint8_t> SplitBytes(std::int32_t value, int count)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    SplitBytes(value, std::span<std::uint8_t>(bytes));
    return bytes;
}

ColorValue InvertColor(ColorValue colour)
{
    const std::vector<std::uint8_t> channels = SplitBytes(colour, 3);
    return rgb(255 - channels[0], 255 - channels[1], 255 - channels[2]);
}

std::int32_t HexToLong(std::string_view text)
{
    if (text.size() >= 256)
        return 0;
    // A text with any non-digit reads as 0 even when its digits alone would overflow, so the
    // whole text is checked before anything is summed.
    for (const char c : text) {
        if (hexDigit(c) < 0)
            return 0;
    }
    // Leading zeros add nothing, so only the digits after them can push the sum past 32 bits.
    std::int64_t sum = 0;
    for (const char c : text) {
        sum = sum * 16 + hexDigit(c);
        if (sum > kInt32Max)
            throw OverflowError("HexToLong: value does not fit 32 bits");
    }
    return static_cast<std::int32_t>(sum);
}

ColorValue HexTextToColor(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    // Upper-casing first makes no difference here: HexToLong reads both cases alike.
    std::int64_t sum = 0;
    std::size_t pieceIndex = 0;
    for (std::size_t start = 0; start < text.size(); start += 2, ++pieceIndex) {
        const std::int64_t piece = HexToLong(text.substr(start, 2));
        // A zero piece adds nothing however high it sits, so a long tail of "00" pieces is
        // harmless; any other piece from the fifth on weighs at least 256^4.
        if (piece == 0)
            continue;
        if (pieceIndex >= 4)
            throw OverflowError("HexTextToColor: value passes 2147483647");
        sum += piece << (8 * pieceIndex);
        if (sum > kInt32Max)
            throw OverflowError("HexTextToColor: value passes 2147483647");
    }
    return static_cast<ColorValue>(sum);
}

double leadingNumber(std::string_view text)
{
    // Collected without tabs into "digits.digits" for from_chars, which reads any length in
    // linear time, rounds correctly and never throws.
    bool negative = false;
    bool signAllowed = true;
    bool pointSeen = false;
    std::string integerDigits;
    std::string fractionDigits;
    for (const char c : text) {
        if (c == '\t')
            continue;
        if (signAllowed && (c == '+' || c == '-')) {
            negative = c == '-';
            signAllowed = false;
            continue;
        }
        signAllowed = false;
        if (c >= '0' && c <= '9') {
            (pointSeen ? fractionDigits : integerDigits) += c;
        } else if (c == '.' && !pointSeen) {
            pointSeen = true;
        } else {
            break;
        }
    }

    const std::size_t firstSignificant = integerDigits.find_first_not_of('0');
    const bool integerPartIsZero = firstSignificant == std::string::npos;
    if (integerPartIsZero && fractionDigits.find_first_not_of('0') == std::string::npos)
        return 0.0;

    std::string number = integerPartIsZero ? std::string("0") : integerDigits.substr(firstSignificant);
    if (!fractionDigits.empty()) {
        number += '.';
        number += fractionDigits;
    }
    double magnitude = 0.0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), magnitude, std::chars_format::fixed);
    static_cast<void>(end);
    if (error == std::errc::result_out_of_range) {
        // Out of range with a non-zero integer part means too large; otherwise too small.
        if (integerPartIsZero)
            return 0.0;
        magnitude = std::numeric_limits<double>::infinity();
    }
    return negative ? -magnitude : magnitude;
}

std::int32_t roundHalfEven(double value)
{
    if (!std::isfinite(value))
        throw OverflowError("roundHalfEven: not a finite number");
    const double below = std::floor(value);
    // value - below is exact for every double, so a half is recognised exactly.
    const double fraction = value - below;
    double rounded = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        rounded = below + 1.0;
    if (rounded < static_cast<double>(kInt32Min) || rounded > static_cast<double>(kInt32Max))
        throw OverflowError("roundHalfEven: value leaves the 32-bit range");
    return static_cast<std::int32_t>(rounded);
}

ColorValue RgbTextToColor(std::string_view text)
{
    std::int32_t sum = 0;
    if (text.empty())
        return sum;
    // The part at index k weighs 256^k = 2^(8k). ldexp scales exactly, where a power of 256
    // would already be infinite once k reaches 128; beyond this cap every non-zero part
    // overflows anyway.
    constexpr int kMaxExponent = 4096;
    int exponent = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view part =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const double value = leadingNumber(part);
        if (value != 0.0)
            sum = roundHalfEven(static_cast<double>(sum) + std::ldexp(value, exponent));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
        if (exponent < kMaxExponent)
            exponent += 8;
    }
    return sum;
}

ColorValue decimalTextToColor(std::string_view text) { return roundHalfEven(leadingNumber(text)); }

std::string decimalText(ColorValue colour) { return std::to_string(colour); }

std::string hexText(ColorValue colour)
{
    std::string text = "#";
    appendHexByte(text, red(colour));
    appendHexByte(text, green(colour));
    appendHexByte(text, blue(colour));
    return text;
}

std::string channelText(ColorValue colour)
{
    return std::to_string(red(colour)) + ',' + std::to_string(green(colour)) + ',' + std::to_string(blue(colour));
}

} // namespace tintwell::modColor
