/*
 * Gives access to the PNG header driver by const reference.
 */
#pragma once

#include "imaging/header_drivers.hpp"

namespace imaging {

const HeaderDriver& png_driver();

}  // namespace imaging
