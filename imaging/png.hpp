#pragma once

#include "imaging/registry.hpp"

namespace imaging {

const FormatDriver& png_driver();

}  // namespace imaging
