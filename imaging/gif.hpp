/*
 * Hands out one static GIF driver, whose address never changes.
 */
#pragma once

#include "imaging/header_drivers.hpp"

namespace imaging {

const HeaderDriver& gif_driver();

}  // namespace imaging
