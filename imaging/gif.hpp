#pragma once

#include "imaging/registry.hpp"

namespace imaging {

const FormatDriver& gif_driver();

}  // namespace imaging
