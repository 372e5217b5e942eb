/*
 * Reads and writes type 0 WBMP pictures for the pixel layer. Opening parses only the header: _open
 * runs _accept, reads the width and then the height with _frommb, the second starting where the
 * first ended, and records one raster region just past the height, from which the layer decodes
 * pixels later. Saving builds the header with _tomb and the rows with encode_rows_1. driver()
 * gathers these functions for a Registry, and load() here adds it to the shared one.
 */
#include "imaging/codec/wbmp.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include "imaging/codec/raw_rows.hpp"

namespace imaging::wbmp {
namespace {

// The opening step looks at this much of the file, and no more, for the header.
constexpr std::size_t kHeaderWindow = 128;
constexpr std::string_view kExtensions[] = {".wbmp"};
constexpr std::pair<std::string_view, std::string_view> kSaveModes[] = {{"1", "1"}};

std::unique_ptr<ImageFile> make_reader(ByteSource& source) {
  return std::make_unique<WbmpImageFile>(source);
}

}  // namespace

std::vector<std::uint8_t> _tomb(std::uint64_t val) {
  // The lowest group goes in first, so that even 0 yields one byte; higher groups are then put in
  // front of it. 300 gives 2C, then 82 before it.
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(val & 0x7F)};
  val >>= 7;
  while (val != 0) {
    bytes.insert(bytes.begin(), static_cast<std::uint8_t>(0x80 | (val & 0x7F)));
    val >>= 7;
  }
  return bytes;
}

std::expected<std::pair<std::uint64_t, std::size_t>, Error> _frommb(std::span<const std::uint8_t> s,
                                                                    std::size_t index) {
  std::uint64_t value = 0;
  for (;;) {
    if (index >= s.size()) return std::unexpected(Error::truncated);
    const std::uint8_t byte = s[index++];
    // Checked before the shift, so the value never wraps.
    if (value > (kLargestValue >> 7)) return std::unexpected(Error::too_large);
    // The bytes 90 80 80 80 00 reach 0x2000000 after four bytes, above 0x1FFFFFF, so the fifth
    // never gets to this shift.
    value = (value << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) break;
  }
  if (value > kLargestValue) return std::unexpected(Error::too_large);
  return std::pair{value, index};
}

bool _accept(std::span<const std::uint8_t> prefix) {
  const auto type = _frommb(prefix);
  // The fixed byte must lie inside the prefix before it is read below.
  if (!type || type->second >= prefix.size()) return false;
  return type->first == 0 && prefix[type->second] == 0;
}

std::expected<void, std::string> WbmpImageFile::_open() {
  std::array<std::uint8_t, kHeaderWindow> start{};
  const std::size_t n = fp_.read_at(0, start);
  // Cut to the n bytes read, so that a short file ends as truncated in _frommb instead of running
  // into the array's zeros.
  const std::span<const std::uint8_t> header(start.data(), n);
  if (!_accept(header)) return std::unexpected("not a WBMP file");
  // The type takes one byte here, as it does in every WBMP file there is.
  const auto width = _frommb(header, 2);
  if (!width) return std::unexpected("not a WBMP file");
  const auto height = _frommb(header, width->second);
  if (!height) return std::unexpected("not a WBMP file");
  // Both factors are below 2^32, so the 64-bit product cannot wrap.
  if (width->first * height->first > kMaxPixels) {
    return std::unexpected("WBMP picture too large");
  }
  mode_ = std::string("1");  // a move: g++ 12 misreads a copy into a string here (its bug 105329)
  width_ = static_cast<std::uint32_t>(width->first);
  height_ = static_cast<std::uint32_t>(height->first);
  tile_ = {RasterRegion{"1", 0, 0, width_, height_, height->second}};
  return {};
}

std::expected<bool, std::string> _save(const Image& im, ByteSink& fp, std::string_view filename,
                                       bool check) {
  (void)filename;
  const bool writable =
      std::ranges::any_of(kSaveModes, [&](const auto& entry) { return entry.first == im.mode; });
  if (!writable) {
    std::string message = "Cannot save ";
    message += im.mode;
    message += " images as WBMP";
    return std::unexpected(message);
  }
  // Comes after the mode test, so a check on an "L" image still gets the refusal message.
  if (check) return true;
  std::vector<std::uint8_t> bytes{0x00, 0x00};
  const auto width = _tomb(im.width);
  const auto height = _tomb(im.height);
  bytes.insert(bytes.end(), width.begin(), width.end());
  bytes.insert(bytes.end(), height.begin(), height.end());
  const auto rows = encode_rows_1(im);
  if (!fp.write(bytes) || !fp.write(rows)) return std::unexpected("cannot write the WBMP file");
  return true;
}

const FormatDriver& driver() {
  // One object for the whole run: Registry::add keeps its address and knows a repeated add by it.
  static const FormatDriver wbmp{
      .name = "WBMP",
      .accept = _accept,
      .description = "Wireless",
      .version = "0.1",
      .make_reader = make_reader,
      .save = _save,
      .extensions = kExtensions,
      .save_modes = kSaveModes,
      .format = Format::wbmp,
  };
  return wbmp;
}

void load() { registry().add(driver()); }

}  // namespace imaging::wbmp
