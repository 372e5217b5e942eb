#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imaging/byte_source.hpp"
#include "imaging/codec/image_file.hpp"
#include "imaging/error.hpp"
#include "imaging/format.hpp"
#include "imaging/header_drivers.hpp"
#include "imaging/image.hpp"

// The layer's pixel path: drivers whose readers the layer can load pixels
// from and whose writers it can save with, in a registry of their own. The
// picture survey never uses it; it reads headers only (header_drivers.hpp).
namespace imaging {

// One format driver: a name, an identification test on the first bytes of a
// file, a reader whose pixels the layer can load, and optionally a writer
// with the file-name extensions it is chosen by.
struct FormatDriver {
  std::string_view name;
  // Looks at no more than HeaderReader::kPrefixSize bytes (fewer for a
  // shorter file) and says whether the file could be of this format.
  bool (*accept)(std::span<const std::uint8_t> prefix) = nullptr;
  std::string_view description = {};
  std::string_view version = {};
  std::unique_ptr<ImageFile> (*make_reader)(ByteSource& source) = nullptr;
  // Writes the image to the sink; with check set, only tells whether it could
  // and writes nothing. A refusal comes back as its message.
  std::expected<bool, std::string> (*save)(const Image& image, ByteSink& sink,
                                           std::string_view filename, bool check) = nullptr;
  // Lower-case, dot included, such as ".wbmp".
  std::span<const std::string_view> extensions = {};
  // The modes the writer takes, each with the raw row layout it writes them in.
  std::span<const std::pair<std::string_view, std::string_view>> save_modes = {};
  Format format = Format::unknown;
};

// The drivers a program has loaded, tried in the order in which they were
// added.
class Registry {
 public:
  // A driver added twice stays where it was first added.
  void add(const FormatDriver& driver);
  std::span<const FormatDriver* const> drivers() const { return drivers_; }

  // The size of a picture, by its content alone, as opening it learns it; a
  // size of zero in either direction identifies nothing.
  std::expected<ImageHeader, Error> identify(ByteSource& source) const;

  // Opens a picture by its content alone; the pixels are not read yet. A
  // failed test, a refused opening step, a field running off the bytes or a
  // width of zero count as "not this format"; a height of zero opens, with an
  // empty raster.
  std::expected<std::unique_ptr<ImageFile>, Error> open(ByteSource& source) const;

  // Saves with the named format's writer, or with the writer whose extension
  // the file name ends in (in any case) when no format is named.
  std::expected<void, std::string> save(const Image& image, ByteSink& sink,
                                        std::string_view filename,
                                        std::optional<std::string_view> format = {}) const;

 private:
  std::vector<const FormatDriver*> drivers_;
};

// Reads the pixels of an opened picture; truncated when its raster is shorter
// than its size needs.
std::expected<Image, Error> load(const ImageFile& file);

// The layer's registry for programs that load drivers of their own, such as
// the WBMP codec.
Registry& registry();

}  // namespace imaging
