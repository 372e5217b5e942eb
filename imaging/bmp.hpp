#pragma once

#include "imaging/registry.hpp"

namespace imaging {

const FormatDriver& bmp_driver();

}  // namespace imaging
