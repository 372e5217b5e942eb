/*
 * Builds the shared driver list once, on the first call, passing over rows whose header pointer is
 * null.
 */
#include "imaging/picture_layer.hpp"

#include "imaging/formats/format_table.hpp"

namespace imaging {

const HeaderDrivers& picture_layer() {
  static const HeaderDrivers layer = [] {
    HeaderDrivers r;
    for (const KnownFormat* row : kKnownFormats) {
      if (row->header != nullptr) r.add(row->header());
    }
    return r;
  }();
  return layer;
}

}  // namespace imaging
