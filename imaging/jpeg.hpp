/*
 * Gives callers the one constant driver that reads JPEG headers.
 */
#pragma once

#include "imaging/header_drivers.hpp"

namespace imaging {

const HeaderDriver& jpeg_driver();

}  // namespace imaging
