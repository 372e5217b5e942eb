#pragma once

// What every header fuzz target does with its input: runs one driver the way
// the registry runs it, then the whole picture layer, and checks what must
// hold for any bytes at all. The sanitizers catch the rest.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <span>

#include "imaging/byte_source.hpp"
#include "imaging/header_drivers.hpp"
#include "imaging/header_reader.hpp"
#include "imaging/picture_layer.hpp"

namespace imaging::fuzz {

inline std::expected<Identified, Error> identify(std::span<const std::uint8_t> bytes) {
  MemorySource source(bytes);
  return picture_layer().identify(source);
}

inline bool same(const std::expected<Identified, Error>& a,
                 const std::expected<Identified, Error>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->driver == b->driver && a->header.width == b->header.width &&
         a->header.height == b->header.height;
}

inline int exercise(const HeaderDriver& driver, const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto whole = identify(bytes);
  if (whole && (whole->header.width == 0 || whole->header.height == 0)) std::abort();

  // The driver on its own, as the registry runs it, must agree with the layer:
  // no other driver accepts its files, so the layer's answer is this driver's.
  MemorySource source(bytes);
  HeaderReader reader(source);
  if (driver.accept(reader.prefix())) {
    const auto header = driver.read_header(reader);
    if (header && header->width != 0 && header->height != 0) {
      if (!whole || whole->driver != &driver || whole->header.width != header->width ||
          whole->header.height != header->height) {
        std::abort();
      }
    } else if (whole && whole->driver == &driver) {
      std::abort();
    }
  }

  // A cut file is either refused or says what the whole file says: no reader
  // may take missing bytes for a plausible value.
  const auto cut = identify(bytes.first(size / 2));
  if (cut && !same(cut, whole)) std::abort();
  return 0;
}

}  // namespace imaging::fuzz
