#include "palette/shadesquare.h"

#include "palette/modbmp.h"

#include <array>

namespace tintwell {

namespace {

constexpr int kFullMix = 65025; // 255 * 255

inline int squareChannel(int channel, int x, int y)
{
    const int n = 255 - x;
    const int i = 255 - y;
    const int product = channel * i * (255 - n);
    // Rounded to nearest; the divisor is odd, so a product never lies exactly half-way.
    return n + (2 * product + kFullMix) / (2 * kFullMix);
}

} // namespace

int shadeChannel(int channel, int x, int y) { return squareChannel(channel, x, y); }

std::vector<std::uint8_t> shadeSquareBuffer(ColorValue colour, int depth)
{
    std::vector<std::uint8_t> buffer(modBMP::bitmapFileSize(kShadeSquareSize, kShadeSquareSize), 0);
    std::array<std::uint8_t, 3> rgb{};
    modColor::SplitBytes(colour, rgb);
    const std::array<int, 3> bgr{rgb[2], rgb[1], rgb[0]};

    // Every channel value lies in 0..255, so each value is quantised once, not once a pixel.
    std::array<std::uint8_t, 256> quantised{};
    for (int v = 0; v < 256; ++v)
        quantised[v] = static_cast<std::uint8_t>(modColor::QuantizeChannel(v, depth));

    int position = modBMP::kHeaderSize;
    std::array<std::uint8_t, 3 * kShadeSquareSize> row{};
    for (int i = 0; i < kShadeSquareSize; ++i) { // file rows, bottom-up
        std::size_t at = 0;
        for (int n = 255; n >= 0; --n) { // n falls from left to right
            for (int k = 0; k < 3; ++k)
                row[at++] = quantised[squareChannel(bgr[k], 255 - n, 255 - i)];
        }
        modBMP::AppendBytes(buffer, row, position);
    }
    return buffer;
}

} // namespace tintwell
