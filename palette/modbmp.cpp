/*
 * Completes a 24-bit bitmap whose pixels are already in the buffer and writes it to a device.
 * WriteBitmapFile checks the size, has fillBitmapHeader write the fields, then sends the buffer in
 * one call. The fields go through AppendBytes, which moves a shared position along.
 */
#include "palette/modbmp.h"

#include "colormodel/modcolor.h"

#include <QIODevice>

#include <algorithm>

namespace tintwell::modBMP {

namespace {
constexpr int kSignature = 19778; // "BM"
constexpr int kInfoHeaderSize = 40;
constexpr int kPlanes = 1;
constexpr int kBitsPerPixel = 24;
constexpr int kPixelsPerMetre = 3780; // 96 dpi
} // namespace

bool AppendBytes(std::span<std::uint8_t> buffer, std::span<const std::uint8_t> bytes, int& position)
{
    // Without the sign test, position -1 with one byte would wrap round to 0 and pass.
    if (position < 0 || static_cast<std::size_t>(position) + bytes.size() > buffer.size())
        return false;
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + position);
    position += static_cast<int>(bytes.size());
    return true;
}

void fillBitmapHeader(int height, int width, std::span<std::uint8_t> buffer)
{
    const int pixels = width * height;
    int position = 0;
    const auto append = [&](int value, int count) {
        AppendBytes(buffer, modColor::SplitBytes(value, count), position);
    };
    append(kSignature, 2);
    append(bitmapFileSize(height, width), 4);
    // Skipped, not cleared, like the last eight header bytes, so the caller's buffer must already
    // hold zeros there.
    position += 4; // reserved
    append(kHeaderSize, 4);
    append(kInfoHeaderSize, 4);
    append(width, 4);
    append(height, 4);
    append(kPlanes, 2);
    append(kBitsPerPixel, 2);
    append(0, 4); // no compression
    append(pixels * 3, 4);
    append(kPixelsPerMetre, 4);
    append(kPixelsPerMetre, 4);
    // Colours used and important colours stay 0.
}

bool WriteBitmapFile(int height, int width, std::vector<std::uint8_t>& buffer, QIODevice& file)
{
    // A 256 x 256 image needs 196608 + 54 = 196662 bytes; on a mismatch neither buffer nor file is
    // touched.
    if (static_cast<int>(buffer.size()) != bitmapFileSize(height, width))
        return false;
    fillBitmapHeader(height, width, buffer);
    const auto size = static_cast<qint64>(buffer.size());
    return file.write(reinterpret_cast<const char*>(buffer.data()), size) == size;
}

} // namespace tintwell::modBMP
