#pragma once

// Colour arithmetic and the three text forms of a colour. Plain C++: no Qt, no widgets.
//
// A ColorValue is red + 256 * green + 65536 * blue in a signed 32-bit integer; -1 means no
// colour. The readers below can produce values outside 0..16777215 (a fourth hex piece, a
// fourth channel part); every function says what it does with them.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tintwell {

using ColorValue = std::int32_t;

/// The colour of three channels, each 0..255: red + 256 * green + 65536 * blue. The one place
/// that weighs the channels; channels outside 0..255 are weighed all the same.
constexpr ColorValue rgb(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

/// The channels of a colour, each 0..255: the inverse of rgb() over 0..16777215, and the one place
/// that unpacks them. Bits 24..31 are ignored.
constexpr int red(ColorValue colour) { return colour & 0xFF; }
constexpr int green(ColorValue colour) { return (colour >> 8) & 0xFF; }
constexpr int blue(ColorValue colour) { return (colour >> 16) & 0xFF; }

inline constexpr ColorValue kWhite = 16777215;
inline constexpr ColorValue kBlack = 0;
inline constexpr ColorValue kNoColor = -1;

/// Raised when a number leaves the range a step can hold. Every caller that can meet it skips
/// just the step concerned (the display refresh) or falls back to black (text entry).
class OverflowError : public std::overflow_error
{
public:
    using std::overflow_error::overflow_error;
};

namespace modColor {

/// The quantisation steps of the three depth options, in their order: 1 (every value), 8 (33
/// levels) and 51 (the web-safe levels).
inline constexpr std::int16_t kDepthSteps[3] = {1, 8, 51};

/// Channel 0..255 quantised to step (1, 8 or 51); 255 stays 255 at every step and a quantised
/// value maps to itself.
int QuantizeChannel(int value, int step);

/// The colour with each of its three channels quantised to step; bits 24..31 of the argument are
/// ignored and clear in the result.
ColorValue QuantizeColor(ColorValue colour, int step);

/// Splits value into bytes.size() bytes (1..4), least significant first, in place.
/// Throws OverflowError when value lies outside 0 .. 256^N - 1; the positions above the
/// failing one are then already written.
void SplitBytes(std::int32_t value, std::span<std::uint8_t> bytes);

/// The same into a fresh array of count bytes.
std::vector<std::uint8_t> SplitBytes(std::int32_t value, int count);

/// 255 minus each channel; equals 16777215 - colour. Throws OverflowError outside 0..16777215.
ColorValue InvertColor(ColorValue colour);

/// The value of a text of hexadecimal digits (either case). Returns 0 for an empty text, a text
/// of 256 or more characters, or one holding any non-digit. Throws OverflowError when the value
/// does not fit a signed 32-bit integer.
std::int32_t HexToLong(std::string_view text);

/// Reads the hex form: an optional leading "#", then two-digit pieces red, green, blue (and
/// more, landing in the high bits); an odd last piece has one digit and a piece with a non-digit
/// adds 0. Throws OverflowError when the sum passes 2147483647.
ColorValue HexTextToColor(std::string_view text);

/// The leading decimal number of a text: tabs anywhere are skipped, then an optional sign,
/// digits and at most one decimal point. A text that does not start with a number gives 0.
double leadingNumber(std::string_view text);

/// Rounds to the nearest signed 32-bit integer, a half going to the even neighbour.
/// Throws OverflowError outside the 32-bit range (and for NaN).
std::int32_t roundHalfEven(double value);

/// Reads the channel form: comma-separated parts, part k weighing 256^k, each read by
/// leadingNumber; the running sum is rounded half-to-even after each part. No channel is
/// clamped. Throws OverflowError when the sum leaves the signed 32-bit range.
ColorValue RgbTextToColor(std::string_view text);

/// Reads the decimal form: leadingNumber rounded half-to-even. Throws OverflowError out of range.
ColorValue decimalTextToColor(std::string_view text);

/// The written forms of a colour in 0..16777215: "16777215", "#FFFFFF", "255,255,255".
std::string decimalText(ColorValue colour);
std::string hexText(ColorValue colour);
std::string channelText(ColorValue colour);

} // namespace modColor
} // namespace tintwell
