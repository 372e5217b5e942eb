/*
 * Decodes a CMYK TIFF through libtiff, one scanline or one row of tiles at a time, and converts
 * each batch of inks into an RGB32 image. The callbacks serve libtiff from a Memory local to
 * cmyk_tiff_in_srgb; it is declared before the TIFF handle so that it is still there when the
 * handle closes. That Memory also counts libtiff's errors, which are checked before the image is
 * made and after each batch. Failing to open, or tags of another kind, gives nullopt; any failure
 * after that gives a null image.
 */
#include "fitting/qt/cmyk_tiff.hpp"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "fitting/qt/cmyk_inks.hpp"
#include "imaging/image.hpp"

namespace fitting::qt {
namespace {

// libtiff reads the picture from its bytes in memory, through these.
struct Memory {
  // A view of the caller's bytes, which must stay in place until the TIFF is closed.
  std::span<const std::uint8_t> bytes;
  // May lie past the end of bytes after a seek; read_memory then returns 0.
  toff_t at = 0;
  int errors = 0;
};

// Copies what is left, up to size, and moves at on: with 100 bytes and at 90, a request for 20
// gives 10 and the next gives 0. The test against the end comes first because the subtraction is
// unsigned and would wrap.
tmsize_t read_memory(thandle_t handle, void* into, tmsize_t size) {
  auto& memory = *static_cast<Memory*>(handle);
  if (size < 0 || memory.at >= memory.bytes.size()) return 0;
  const auto count = std::min<toff_t>(static_cast<toff_t>(size), memory.bytes.size() - memory.at);
  std::memcpy(into, memory.bytes.data() + memory.at, count);
  memory.at += count;
  return static_cast<tmsize_t>(count);
}
tmsize_t write_nothing(thandle_t, void*, tmsize_t) { return -1; }
toff_t seek_memory(thandle_t handle, toff_t offset, int whence) {
  auto& memory = *static_cast<Memory*>(handle);
  const toff_t base = whence == SEEK_CUR ? memory.at : whence == SEEK_END ? memory.bytes.size() : 0;
  // An offset past the end is allowed, as a file's is: reads there get nothing.
  if (offset > ~toff_t{0} - base) return static_cast<toff_t>(-1);
  memory.at = base + offset;
  return memory.at;
}
int close_nothing(thandle_t) { return 0; }
toff_t memory_size(thandle_t handle) { return static_cast<Memory*>(handle)->bytes.size(); }
// Zero tells libtiff that nothing was mapped, so it reads through read_memory.
int map_nothing(thandle_t, void**, toff_t*) { return 0; }
void unmap_nothing(thandle_t, void*, toff_t) {}

// Errors are counted (any one means the picture is not whole) and nothing is
// printed; warnings (tags libtiff does not know, say) are let pass quietly.
int count_error(TIFF*, void* user, const char*, const char*, va_list) {
  // The return of 1 marks the message as handled, which keeps libtiff from passing it to its
  // process-wide handler.
  ++static_cast<Memory*>(user)->errors;
  return 1;
}
int quiet_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffClose {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// T must be exactly the type libtiff stores for the tag (16 bits for the photometric, 32 for the
// width), as it writes through an untyped pointer. A tag with neither a value nor a default gives
// 0.
template <typename T>
T field(TIFF* tiff, ttag_t tag) {
  T value{};
  return TIFFGetFieldDefaulted(tiff, tag, &value) == 1 ? value : T{};
}

// The inks of rows rows at once (a strip's row, or a row of tiles) into the
// image from line first on.
bool read_rows(TIFF* tiff, std::uint32_t first, std::uint32_t rows, std::vector<std::uint8_t>& inks,
               std::size_t row_bytes, std::uint32_t bits) {
  // In strips the caller asks for one row at a time, having checked that a scanline is row_bytes
  // long, so it fits in inks.
  if (!TIFFIsTiled(tiff)) return TIFFReadScanline(tiff, inks.data(), first, 0) == 1;
  const auto tile_width = field<std::uint32_t>(tiff, TIFFTAG_TILEWIDTH);
  const auto tile_bytes = TIFFTileSize64(tiff);
  const std::size_t pixel_bytes = 4 * bits / 8;
  if (tile_width == 0 || tile_bytes == 0 || tile_bytes > imaging::kMaxPixels * 8) return false;
  std::vector<std::uint8_t> tile(tile_bytes);
  const std::size_t tile_row_bytes = std::size_t{tile_width} * pixel_bytes;
  if (tile_row_bytes * rows > tile.size() || rows * row_bytes > inks.size()) return false;
  // x counts pixels. At 8 bits, a picture 1000 wide in tiles of 256 has its last tile at x = 768,
  // where 4000 - 3072 = 928 of the tile's 1024 row bytes are copied and the padding is dropped.
  for (std::uint32_t x = 0; std::size_t{x} * pixel_bytes < row_bytes; x += tile_width) {
    if (TIFFReadTile(tiff, tile.data(), x, first, 0, 0) < 0) return false;
    const std::size_t across = std::min(tile_row_bytes, row_bytes - x * pixel_bytes);
    for (std::uint32_t y = 0; y < rows; ++y)
      std::memcpy(inks.data() + y * row_bytes + x * pixel_bytes, tile.data() + y * tile_row_bytes,
                  across);
  }
  return true;
}

}  // namespace

std::optional<QImage> cmyk_tiff_in_srgb(std::span<const std::uint8_t> bytes,
                                        const ColourDescription& colour) {
  Memory memory{bytes};
  const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return std::nullopt;
  // Handlers set in the options belong to this handle alone, so pictures read on other threads
  // keep their own counts.
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), count_error, &memory);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quiet_warning, &memory);
  // No one allocation beyond the largest picture the program holds.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(),
                                      static_cast<tmsize_t>(imaging::kMaxPixels * 8));
  const std::unique_ptr<TIFF, TiffClose> tiff(
      TIFFClientOpenExt("picture", "rm", &memory, read_memory, write_nothing, seek_memory,
                        close_nothing, memory_size, map_nothing, unmap_nothing, options.get()));
  if (!tiff) return std::nullopt;
  const auto photometric = field<std::uint16_t>(tiff.get(), TIFFTAG_PHOTOMETRIC);
  const auto inkset = field<std::uint16_t>(tiff.get(), TIFFTAG_INKSET);
  const auto samples = field<std::uint16_t>(tiff.get(), TIFFTAG_SAMPLESPERPIXEL);
  const auto bits = field<std::uint16_t>(tiff.get(), TIFFTAG_BITSPERSAMPLE);
  const auto planar = field<std::uint16_t>(tiff.get(), TIFFTAG_PLANARCONFIG);
  const auto sample_format = field<std::uint16_t>(tiff.get(), TIFFTAG_SAMPLEFORMAT);
  if (photometric != PHOTOMETRIC_SEPARATED || inkset != INKSET_CMYK || samples != 4 ||
      (bits != 8 && bits != 16) || planar != PLANARCONFIG_CONTIG ||
      sample_format != SAMPLEFORMAT_UINT)
    return std::nullopt;

  const auto width = field<std::uint32_t>(tiff.get(), TIFFTAG_IMAGEWIDTH);
  const auto height = field<std::uint32_t>(tiff.get(), TIFFTAG_IMAGELENGTH);
  // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32.
  if (width == 0 || height == 0 || std::uint64_t{width} * height > imaging::kMaxPixels ||
      memory.errors != 0)
    return QImage();
  const InksToSrgb to_srgb(colour, bits == 8 ? TYPE_CMYK_8 : TYPE_CMYK_16);
  if (!to_srgb) return QImage();
  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (image.isNull()) return QImage();

  // A strip is read a row at a time; a row of tiles as a whole.
  const bool tiled = TIFFIsTiled(tiff.get()) != 0;
  const std::uint32_t step = tiled ? field<std::uint32_t>(tiff.get(), TIFFTAG_TILELENGTH) : 1;
  // A step of 0 would keep the loop below from ever advancing.
  if (step == 0) return QImage();
  const std::size_t row_bytes = std::size_t{width} * 4 * bits / 8;
  // TIFFReadScanline takes no buffer size, so a scanline of another length must be refused before
  // inks is sized by row_bytes.
  if (!tiled && static_cast<std::uint64_t>(TIFFScanlineSize64(tiff.get())) != row_bytes)
    return QImage();
  std::vector<std::uint8_t> inks(row_bytes * std::min(step, height));
  // The last batch may be short: 1000 rows in tiles of 256 go as 256, 256, 256 and 232.
  for (std::uint32_t y = 0; y < height; y += step) {
    const std::uint32_t rows = std::min(step, height - y);
    // A read may report an error and still return success, so the count is checked as well.
    if (!read_rows(tiff.get(), y, rows, inks, row_bytes, bits) || memory.errors != 0)
      return QImage();
    for (std::uint32_t r = 0; r < rows; ++r)
      to_srgb.convert(inks.data() + r * row_bytes, image.scanLine(static_cast<int>(y + r)), width);
  }
  return image;
}

}  // namespace fitting::qt
