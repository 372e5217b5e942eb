#include "imaging/codec/registry.hpp"

#include <algorithm>

#include "imaging/codec/raw_rows.hpp"
#include "text/ascii.hpp"

namespace imaging {
namespace {

// Opens with one driver that can load pixels: its test, then its opening step.
// A picture no pixel wide is none; one no row high is a picture whose raster
// is empty, and it opens.
std::unique_ptr<ImageFile> open_with(const FormatDriver& driver, ByteSource& source,
                                     std::span<const std::uint8_t> prefix) {
  if (!driver.accept(prefix)) return nullptr;
  auto file = driver.make_reader(source);
  if (!file || !file->open()) return nullptr;
  if (file->width() == 0) return nullptr;
  return file;
}

// Opens with the first driver whose opened file is wanted.
template <class Wanted>
std::expected<std::unique_ptr<ImageFile>, Error> open_first(
    std::span<const FormatDriver* const> drivers, ByteSource& source, Wanted wanted) {
  std::uint8_t start[HeaderReader::kPrefixSize];
  const std::size_t n = source.read_at(0, start);
  if (n == 0) return std::unexpected(Error::truncated);
  for (const FormatDriver* driver : drivers) {
    auto file = open_with(*driver, source, std::span<const std::uint8_t>(start, n));
    if (file && wanted(*file)) return file;
  }
  return std::unexpected(Error::unrecognised);
}

}  // namespace

void Registry::add(const FormatDriver& driver) {
  if (std::ranges::find(drivers_, &driver) == drivers_.end()) drivers_.push_back(&driver);
}

std::expected<ImageHeader, Error> Registry::identify(ByteSource& source) const {
  // Identifying answers with a size to check against limits: a picture no
  // row high is no answer, and the next driver is tried.
  auto file = open_first(drivers_, source, [](const ImageFile& f) { return f.height() != 0; });
  if (!file) return std::unexpected(file.error());
  return ImageHeader{(*file)->width(), (*file)->height()};
}

std::expected<std::unique_ptr<ImageFile>, Error> Registry::open(ByteSource& source) const {
  return open_first(drivers_, source, [](const ImageFile&) { return true; });
}

std::expected<void, std::string> Registry::save(const Image& image, ByteSink& sink,
                                                std::string_view filename,
                                                std::optional<std::string_view> format) const {
  const FormatDriver* chosen = nullptr;
  for (const FormatDriver* driver : drivers_) {
    if (driver->save == nullptr) continue;
    const bool matches =
        format ? driver->name == *format
               : std::ranges::any_of(driver->extensions, [&](std::string_view extension) {
                   return text::ends_with_ignoring_ascii_case(filename, extension);
                 });
    if (matches) {
      chosen = driver;
      break;
    }
  }
  if (chosen == nullptr) {
    return std::unexpected(format ? "unknown format " + std::string(*format)
                                  : "no writer for " + std::string(filename));
  }
  const auto saved = chosen->save(image, sink, filename, false);
  if (!saved) return std::unexpected(saved.error());
  return {};
}

std::expected<Image, Error> load(const ImageFile& file) {
  if (std::uint64_t{file.width()} * file.height() > kMaxPixels) {
    return std::unexpected(Error::too_large);
  }
  const std::size_t length = row_bytes_1(file.width()) * file.height();
  if (length == 0) return Image::blank(file.mode(), file.width(), file.height());
  for (const RasterRegion& region : file.tile()) {
    if (region.layout != "1" || region.x0 != 0 || region.y0 != 0 || region.x1 != file.width() ||
        region.y1 != file.height()) {
      return std::unexpected(Error::malformed);  // the only layout the layer reads so far
    }
    // A raster cut short shows at its last byte, before anything is allocated
    // for the picture.
    std::uint8_t last = 0;
    if (file.source().read_at(region.offset + length - 1, std::span(&last, 1)) == 0) {
      return std::unexpected(Error::truncated);
    }
  }
  Image image = Image::blank(file.mode(), file.width(), file.height());
  std::vector<std::uint8_t> rows(length);
  for (const RasterRegion& region : file.tile()) {
    if (file.source().read_at(region.offset, rows) < rows.size()) {
      return std::unexpected(Error::truncated);
    }
    if (auto decoded = decode_rows_1(rows, image); !decoded) {
      return std::unexpected(decoded.error());
    }
  }
  return image;
}

Registry& registry() {
  static Registry layer;
  return layer;
}

}  // namespace imaging
