/*
 * Makes copies without scaling pixels: fit takes a size from the picture's header, or a fixed one
 * for other forms, and stand_in_copy writes a tiny picture at the fitted size. Calls may overlap
 * on several workers, so the one member that fit changes is an atomic count.
 */
#include "installer/testing/stand_in_fitter.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "fitting/fit.hpp"
#include "game/pictures.hpp"
#include "imaging/header_reader.hpp"
#include "imaging/picture_layer.hpp"
#include "installer/testing/pictures.hpp"

namespace installer::testing {

std::string stand_in_copy(fitting::Format format, fitting::Size fitted) {
  switch (format) {
    case fitting::Format::jpeg:
      return jpeg_picture(static_cast<std::uint16_t>(fitted.width),
                          static_cast<std::uint16_t>(fitted.height));
    case fitting::Format::png:
      return png_picture(fitted.width, fitted.height);
    case fitting::Format::bmp:
      return bmp_picture(static_cast<std::int32_t>(fitted.width),
                         static_cast<std::int32_t>(fitted.height));
    // Formats without a case give an empty string, which fit would return as a copy of no bytes,
    // not as nullopt.
    default:
      return {};
  }
}

std::optional<fitting::Copy> StandInFitter::fit(std::span<const std::uint8_t> picture,
                                                fitting::Format format, fitting::Size box,
                                                const fitting::CopyForms& forms) {
  // Counted before the early returns, so pictures that cannot be fitted count too.
  ++fits_asked;
  const std::string_view text(reinterpret_cast<const char*>(picture.data()), picture.size());
  if (text.find("undecodable") != std::string_view::npos) return std::nullopt;
  fitting::Size size{2000, 1000};
  if (!game::is_other_form(format)) {
    imaging::MemorySource source(picture);
    const auto identified = imaging::picture_layer().identify(source);
    if (!identified) return std::nullopt;
    size = {identified->header.width, identified->header.height};
  }
  // The copy's format is settled before its bytes are made, since it may differ from the picture's
  // own.
  const fitting::Format made = fitting::copy_form(format, forms, [&] {
                                 return text.find("transparent") != std::string_view::npos;
                               }).format;
  const std::string copy = stand_in_copy(made, fitting::fitted_size(size, box));
  return fitting::Copy{std::vector<std::uint8_t>(copy.begin(), copy.end()), made};
}

}  // namespace installer::testing
