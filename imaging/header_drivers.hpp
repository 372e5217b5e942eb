#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "imaging/byte_source.hpp"
#include "imaging/error.hpp"
#include "imaging/format.hpp"
#include "imaging/header_reader.hpp"

namespace imaging {

// What opening a picture learns before any pixel data: its size.
struct ImageHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A driver that reads a format's header and never its pixels: a name, an
// identification test on the first bytes of a file, and a reader of
// everything that precedes the pixel data.
struct HeaderDriver {
  std::string_view name;
  // Looks at no more than HeaderReader::kPrefixSize bytes (fewer for a
  // shorter file) and says whether the file could be of this format.
  bool (*accept)(std::span<const std::uint8_t> prefix) = nullptr;
  std::expected<ImageHeader, Error> (*read_header)(HeaderReader& reader) = nullptr;
  Format format = Format::unknown;
};

struct Identified {
  const HeaderDriver* driver = nullptr;
  ImageHeader header;
};

// A table of header drivers, tried in the order in which they were added.
class HeaderDrivers {
 public:
  // A driver added twice stays where it was first added.
  void add(const HeaderDriver& driver);
  std::span<const HeaderDriver* const> drivers() const { return drivers_; }

  // Identifies a picture by its content alone. A driver whose test fails, or
  // whose header reader refuses the bytes, counts as "not this format" and the
  // next one is tried; a size of zero in either direction identifies nothing.
  std::expected<Identified, Error> identify(ByteSource& source) const;
  // The same through a reader of the caller's, whose first bytes stay its
  // own to look at afterwards.
  std::expected<Identified, Error> identify(HeaderReader& reader) const;

 private:
  std::vector<const HeaderDriver*> drivers_;
};

}  // namespace imaging
