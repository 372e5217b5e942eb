#pragma once

#include "imaging/header_drivers.hpp"

namespace imaging {

// The image layer as the picture survey uses it: exactly the five formats whose
// headers it reads (BMP, GIF, JPEG, raw PBM/PGM/PPM, PNG). Their identification
// tests exclude one another, so the order of the table does not decide
// anything.
const HeaderDrivers& picture_layer();

}  // namespace imaging
