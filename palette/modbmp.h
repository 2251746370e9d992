#pragma once

// Writing a 24-bit uncompressed bitmap file from a buffer whose pixels are already in place
// after a 54-byte header.

#include <cstdint>
#include <span>
#include <vector>

class QIODevice;

namespace tintwell::modBMP {

inline constexpr int kHeaderSize = 54;

/// Copies bytes to buffer[position] onward and advances position by their count.
/// The buffer must have room; a copy that would run past its end copies nothing and returns
/// false.
bool AppendBytes(std::span<std::uint8_t> buffer, std::span<const std::uint8_t> bytes, int& position);

/// The size of a 24-bit file of width x height pixels: header plus three bytes a pixel (the
/// writer serves only images whose rows need no padding).
constexpr int bitmapFileSize(int height, int width) { return width * height * 24 / 8 + kHeaderSize; }

/// Fills the 54 header bytes for height (positive: rows stored bottom-up) and width; the reserved
/// field and the last eight bytes stay 0.
void fillBitmapHeader(int height, int width, std::span<std::uint8_t> buffer);

/// Fills the header and writes the whole buffer to an open file. Returns false when the buffer
/// does not match the size or the file refuses a byte.
bool WriteBitmapFile(int height, int width, std::vector<std::uint8_t>& buffer, QIODevice& file);

} // namespace tintwell::modBMP
