#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The first box of an ISO base media file, "ftyp", which names the brands of
// the file: what tells HEIF and AVIF pictures from each other and from other
// such files (films, sounds).
namespace imaging {

// Whether the file's "ftyp" box names one of the brands, as its major brand
// or among its compatible ones.
bool ftyp_names(std::span<const std::uint8_t> start, std::span<const std::string_view> brands);

}  // namespace imaging
