/*
 * Hands out one shared, static driver for P4, P5 and P6 headers.
 */
#pragma once

#include "imaging/header_drivers.hpp"

namespace imaging {

const HeaderDriver& netpbm_driver();

}  // namespace imaging
