#include "palette/shadesquare.h"

#include "palette/modbmp.h"

#include <array>

namespace tintwell {

namespace {
constexpr int kFullMix = 65025; // 255 * 255
}

int ShadeChannel(int channel, int x, int y)
{
    const int n = 255 - x;
    const int i = 255 - y;
    const int product = channel * i * (255 - n);
    // Rounded to nearest; the divisor is odd, so a product never lies exactly half-way.
    return n + (2 * product + kFullMix) / (2 * kFullMix);
}

std::vector<std::uint8_t> ShadeSquareBuffer(ColorValue colour)
{
    std::vector<std::uint8_t> buffer(modBMP::BitmapFileSize(kShadeSquareSize, kShadeSquareSize), 0);
    std::array<std::uint8_t, 3> rgb{};
    modColor::SplitBytes(colour, rgb);
    const std::array<int, 3> bgr{rgb[2], rgb[1], rgb[0]};

    int position = modBMP::kHeaderSize;
    std::array<std::uint8_t, 3> pixel{};
    for (int i = 0; i < kShadeSquareSize; ++i) {       // file rows, bottom-up
        for (int n = 255; n >= 0; --n) {                 // n falls from left to right
            for (int k = 0; k < 3; ++k)
                pixel[k] = static_cast<std::uint8_t>(
                    modColor::QuantizeChannel(ShadeChannel(bgr[k], 255 - n, 255 - i)));
            modBMP::AppendBytes(buffer, pixel, position);
        }
    }
    return buffer;
}

} // namespace tintwell
