#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imaging/codec/image_file.hpp"
#include "imaging/codec/registry.hpp"
#include "imaging/error.hpp"
#include "imaging/image.hpp"

// Wireless Bitmap (WBMP) pictures of type 0, the black-and-white format of
// WAP: a type and a fixed header byte (both 0), the width and the height as
// multi-byte integers, then the raster in the layout "1" (a set bit white).
// Layout: the WAP Forum's Wireless Application Environment, WAP-190, appendix
// A (the WBMP format).
namespace imaging::wbmp {

// A multi-byte integer larger than this is refused: no WBMP picture is that
// wide or high, and the value must fit the reader's integer.
inline constexpr std::uint64_t kLargestValue = 0xFFFFFFFF;

// The value in groups of 7 bits, most significant first, the top bit set in
// every byte but the last.
std::vector<std::uint8_t> _tomb(std::uint64_t val);

// The multi-byte integer at index of s and the index just past it. Running off
// the end of s is Error::truncated; a value beyond kLargestValue is
// Error::too_large.
std::expected<std::pair<std::uint64_t, std::size_t>, Error> _frommb(std::span<const std::uint8_t> s,
                                                                    std::size_t index = 0);

// The identification test: type 0 and a fixed header byte 0. A prefix that
// ends inside these fields fails it.
bool _accept(std::span<const std::uint8_t> prefix);

// The reader: its opening step reads the first 128 bytes and learns the size;
// the raster follows the height and is read only when the layer loads it.
class WbmpImageFile final : public ImageFile {
 public:
  explicit WbmpImageFile(ByteSource& fp) : ImageFile(fp) {}

 protected:
  std::expected<void, std::string> _open() override;
};

// The writer: bilevel images only. With check set it only says whether the
// image can be saved and writes nothing.
std::expected<bool, std::string> _save(const Image& im, ByteSink& fp, std::string_view filename,
                                       bool check = false);

// The driver, as it registers itself with a registry: "WBMP", "Wireless",
// ".wbmp", version "0.1".
const FormatDriver& driver();

// Loads the driver into the layer's registry (once, however often called).
void load();

}  // namespace imaging::wbmp
