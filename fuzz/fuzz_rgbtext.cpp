// Arbitrary bytes into the channel-form reader. Whatever the text, the reader either gives a
// value or reports an overflow (no other exception, no sanitizer report), and:
// - a tab put anywhere changes nothing (tabs are skipped inside every part);
// - an empty part added at the end changes nothing (it adds 0);
// - a text without decimal points, whose parts are whole numbers, agrees with a slow exact sum;
// - every colour's written form reads back as that colour.

#include "colormodel/modcolor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

using namespace tintwell;

namespace {

std::optional<std::int64_t> readRgbText(std::string_view text)
{
    try {
        return modColor::RgbTextToColor(text);
    } catch (const OverflowError&) {
        return std::nullopt;
    }
}

// The channel form of a text whose parts hold whole numbers only: each part's value (by the
// leading-number reader, fuzzed on its own) times 256^k, summed exactly in long double, where
// every partial sum of whole numbers below 2^64 is exact.
std::optional<std::int64_t> slowWholeRgbText(std::string_view text)
{
    long double sum = 0;
    std::size_t k = 0;
    std::size_t start = 0;
    if (text.empty())
        return 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view part =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const double value = modColor::leadingNumber(part);
        if (value != 0.0) {
            // A whole non-zero part from the fifth on weighs at least 256^4.
            if (k >= 4 || std::isinf(value))
                return std::nullopt;
            sum += std::ldexp(static_cast<long double>(value), static_cast<int>(8 * k));
            if (sum > 2147483647.0L || sum < -2147483648.0L)
                return std::nullopt;
        }
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
        ++k;
    }
    return static_cast<std::int64_t>(sum);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int64_t> read = readRgbText(text);

    std::string tabbed(text);
    tabbed.insert(size == 0 ? 0 : data[0] % (size + 1), 1, '\t');
    if (readRgbText(tabbed) != read)
        std::abort();

    if (readRgbText(std::string(text) + ",") != read)
        std::abort();

    if (text.find('.') == std::string_view::npos && slowWholeRgbText(text) != read)
        std::abort();

    if (size >= 3) {
        const ColorValue colour = rgb(data[0], data[1], data[2]);
        if (readRgbText(modColor::channelText(colour)) != colour)
            std::abort();
    }
    return 0;
}
