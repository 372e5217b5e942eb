#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "imaging/byte_source.hpp"
#include "imaging/error.hpp"
#include "imaging/header_reader.hpp"

namespace imaging {

// What opening a picture learns before any pixel data: its size.
struct ImageHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// One format driver: a name, an identification test on the first bytes of a
// file, and a reader of everything that precedes the pixel data.
struct FormatDriver {
  std::string_view name;
  // Looks at no more than HeaderReader::kPrefixSize bytes (fewer for a
  // shorter file) and says whether the file could be of this format.
  bool (*accept)(std::span<const std::uint8_t> prefix) = nullptr;
  std::expected<ImageHeader, Error> (*read_header)(HeaderReader& reader) = nullptr;
};

struct Identified {
  const FormatDriver* driver = nullptr;
  ImageHeader header;
};

// The drivers a program has loaded, tried in the order in which they were
// added.
class Registry {
 public:
  void add(const FormatDriver& driver) { drivers_.push_back(&driver); }
  std::span<const FormatDriver* const> drivers() const { return drivers_; }

  // Identifies a picture by its content alone. A driver whose test fails, or
  // whose header reader refuses the bytes, counts as "not this format" and the
  // next one is tried; a size of zero in either direction identifies nothing.
  std::expected<Identified, Error> identify(ByteSource& source) const;

 private:
  std::vector<const FormatDriver*> drivers_;
};

}  // namespace imaging
