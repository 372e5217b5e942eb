#include "installer/copy_names.hpp"

#include "fitting/fitter.hpp"
#include "text/ascii.hpp"

namespace installer {
namespace {

const char* extension_of(imaging::Format format) {
  switch (format) {
    case imaging::Format::png:
      return ".png";
    case imaging::Format::bmp:
      return ".bmp";
    default:
      return ".jpg";
  }
}

}  // namespace

CopyNames::CopyNames(const std::vector<Picture>& goodfiles, const std::vector<PictureToFit>& to_fit,
                     bool png_shown) {
  for (const Picture& picture : goodfiles) taken_.insert(text::ascii_lowered(picture.name));
  for (const PictureToFit& fit : to_fit) {
    if (fitting::keeps_its_format(fit.picture.format, png_shown) && !in_other_form(fit.picture))
      taken_.insert(text::ascii_lowered(fit.picture.name));
  }
}

std::string CopyNames::name_for(const Picture& source, imaging::Format copy) {
  if (copy == source.format && !in_other_form(source)) return source.name;
  const std::string extension = extension_of(copy);
  const auto dot = source.name.rfind('.');
  const std::string stem = source.name.substr(0, dot == 0 ? std::string::npos : dot);
  const auto take = [&](const std::string& candidate) {
    return taken_.insert(text::ascii_lowered(candidate)).second;
  };
  if (std::string name = stem + extension; take(name)) return name;
  if (std::string name = source.name + extension; take(name)) return name;
  for (int n = 2; n < 1000; ++n) {
    if (std::string name = source.name + " (" + std::to_string(n) + ")" + extension; take(name))
      return name;
  }
  return {};
}

}  // namespace installer
