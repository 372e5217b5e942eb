/*
 * Gives access to the one shared driver that recognises bitmaps and reads their size.
 */
#pragma once

#include "imaging/header_drivers.hpp"

namespace imaging {

const HeaderDriver& bmp_driver();

}  // namespace imaging
