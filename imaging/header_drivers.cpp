#include "imaging/header_drivers.hpp"

#include <algorithm>

namespace imaging {

void HeaderDrivers::add(const HeaderDriver& driver) {
  // Duplicates are matched by address, and the driver must outlive this table.
  if (std::ranges::find(drivers_, &driver) == drivers_.end()) drivers_.push_back(&driver);
}

std::expected<Identified, Error> HeaderDrivers::identify(ByteSource& source) const {
  HeaderReader reader(source);
  return identify(reader);
}

std::expected<Identified, Error> HeaderDrivers::identify(HeaderReader& reader) const {
  if (reader.prefix().empty()) return std::unexpected(Error::truncated);
  Error last = Error::unrecognised;
  for (const HeaderDriver* driver : drivers_) {
    // Asked for again each time: a driver before may have moved the reader's
    // window, where the first bytes lay until then.
    if (!driver->accept(reader.prefix())) continue;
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
