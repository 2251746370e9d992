// Arbitrary bytes into the hex-form reader. Whatever the text, the reader either gives a value in
// 0..2147483647 or reports an overflow (no other exception, no sanitizer report), and it agrees
// with a slow reading of the same text piece by piece. Every colour's written form reads back as
// that colour, in either case.

#include "colormodel/modcolor.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

using namespace tintwell;

namespace {

// The hex form read without shortcuts: the pieces of two characters, each worth its digits when
// it has nothing else (C-locale isxdigit, strtol in base 16), weighted 256^k in 128-bit integers.
// Empty optional for an overflow.
std::optional<std::int64_t> slowHexText(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    unsigned __int128 sum = 0;
    for (std::size_t k = 0; 2 * k < text.size(); ++k) {
        const std::string piece(text.substr(2 * k, 2));
        bool digits = true;
        for (const char c : piece)
            digits = digits && std::isxdigit(static_cast<unsigned char>(c));
        const long value = digits ? std::strtol(piece.c_str(), nullptr, 16) : 0;
        if (value == 0)
            continue;
        // Any non-zero piece from the fifth on weighs at least 256^4, past every 32-bit value.
        if (k >= 4)
            return std::nullopt;
        sum += static_cast<unsigned __int128>(value) << (8 * k);
        if (sum > 2147483647)
            return std::nullopt;
    }
    return static_cast<std::int64_t>(sum);
}

std::optional<std::int64_t> readHexText(std::string_view text)
{
    try {
        const ColorValue value = modColor::HexTextToColor(text);
        if (value < 0)
            std::abort();
        return value;
    } catch (const OverflowError&) {
        return std::nullopt;
    }
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (readHexText(text) != slowHexText(text))
        std::abort();

    if (size >= 3) {
        const ColorValue colour = rgb(data[0], data[1], data[2]);
        const std::string written = modColor::hexText(colour);
        if (written.size() != 7 || readHexText(written) != colour || readHexText(lower(written)) != colour
            || readHexText(written.substr(1)) != colour)
            std::abort();
    }
    return 0;
}
