/*
 * Runs the drivers in order over one shared reader until one yields a size with neither side zero.
 */
#include "imaging/registry.hpp"

namespace imaging {

std::expected<Identified, Error> Registry::identify(ByteSource& source) const {
  HeaderReader reader(source);
  const auto prefix = reader.prefix();
  if (prefix.empty()) return std::unexpected(Error::truncated);
  // Stays unrecognised if no driver accepts the prefix; otherwise each accepting driver's failure
  // replaces the one before.
  Error last = Error::unrecognised;
  for (const FormatDriver* driver : drivers_) {
    if (!driver->accept(prefix)) continue;
    auto header = driver->read_header(reader);
    if (!header) {
      last = header.error();
      continue;
    }
    if (header->width == 0 || header->height == 0) {
      last = Error::malformed;
      continue;
    }
    return Identified{driver, *header};
  }
  return std::unexpected(last);
}

}  // namespace imaging
