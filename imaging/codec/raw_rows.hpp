#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "imaging/error.hpp"
#include "imaging/image.hpp"

namespace imaging {

// The raw row layout "1": eight pixels to a byte, the leftmost pixel in the
// most significant bit, a set bit white; each row starts on a new byte, and the
// bits after a row's last pixel (the filler) are written clear and ignored on
// reading.

std::size_t row_bytes_1(std::uint32_t width);

// Fills a bilevel image from rows in layout "1"; truncated when the rows are
// shorter than the picture needs.
std::expected<void, Error> decode_rows_1(std::span<const std::uint8_t> rows, Image& image);

// The rows of a bilevel image in layout "1".
std::vector<std::uint8_t> encode_rows_1(const Image& image);

}  // namespace imaging
