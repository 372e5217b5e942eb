#pragma once

#include "imaging/header_drivers.hpp"

namespace imaging {

// The image layer as the picture survey uses it: the header drivers of the
// format table's rows that have one (BMP, GIF, JPEG, raw PBM/PGM/PPM, PNG:
// formats/format_table.hpp), in the table's order. Their identification tests
// exclude one another, so the order does not decide anything.
const HeaderDrivers& picture_layer();

}  // namespace imaging
