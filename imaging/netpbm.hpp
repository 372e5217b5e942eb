#pragma once

#include "imaging/registry.hpp"

namespace imaging {

const FormatDriver& netpbm_driver();

}  // namespace imaging
