// AVIF: a HEIF file of AV1 pictures.
#include "imaging/formats/avif.hpp"

#include "imaging/formats/iso_media.hpp"

namespace imaging {
namespace {

// Still pictures and sequences.
constexpr std::array<std::string_view, 2> kAvifBrands{"avif", "avis"};

}  // namespace

bool is_avif(std::span<const std::uint8_t> start) { return ftyp_names(start, kAvifBrands); }

}  // namespace imaging
