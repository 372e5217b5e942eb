#pragma once

#include <array>
#include <string_view>

#include "imaging/formats/known_format.hpp"

namespace imaging {

// Wireless bitmaps: the survey neither reads their headers nor tells them;
// their pixels are the codec's (imaging/codec/wbmp.hpp).
inline constexpr std::array<std::string_view, 1> kWbmpExtensions{".wbmp"};

inline constexpr KnownFormat kWbmpFormat{.format = Format::wbmp, .extensions = kWbmpExtensions};

}  // namespace imaging
