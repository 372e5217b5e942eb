#pragma once

#include "imaging/registry.hpp"

namespace imaging {

const FormatDriver& jpeg_driver();

}  // namespace imaging
