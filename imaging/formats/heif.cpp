// HEIF: the High Efficiency Image File Format (ISO/IEC 23008-12), HEVC
// pictures in an ISO base media file.
#include "imaging/formats/heif.hpp"

#include "imaging/formats/avif.hpp"
#include "imaging/formats/iso_media.hpp"

namespace imaging {
namespace {

// The brands of a HEIF still picture: its HEVC kinds and the brand of every
// image file, "mif1", with its sequence form.
constexpr std::array<std::string_view, 10> kHeifBrands{"heic", "heix", "hevc", "hevx", "heim",
                                                       "heis", "hevm", "hevs", "mif1", "msf1"};

}  // namespace

// An AVIF picture names "mif1" too.
bool is_heif(std::span<const std::uint8_t> start) {
  return ftyp_names(start, kHeifBrands) && !is_avif(start);
}

}  // namespace imaging
