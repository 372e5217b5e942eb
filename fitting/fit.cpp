#include "fitting/fit.hpp"

#include <new>
#include <optional>
#include <utility>

#include "fitting/bmp_writer.hpp"
#include "fitting/wholeness.hpp"

namespace fitting {

bool takes(std::span<const std::uint8_t> picture, Format format, std::uint64_t most) {
  if (format == Format::unknown || format == Format::wbmp || picture.empty() ||
      picture.size() > most)
    return false;
  if (format == Format::jpeg && !jpeg_is_whole(picture)) return false;
  if (format == Format::bmp && !bmp_is_whole(picture)) return false;
  return true;
}

CopyForm copy_form(Format format, const CopyForms& forms,
                   const std::function<bool()>& transparent) {
  if (forms.keeps(format)) return {format, false};
  const bool any = transparent();
  const Format made = any ? forms.transparent : forms.opaque;
  return {made, any && made == Format::jpeg};
}

std::optional<Copy> ImagingFitter::fit(std::span<const std::uint8_t> picture, Format format,
                                       Size box, const CopyForms& forms) try {
  if (!takes(picture, format, most_bytes())) return std::nullopt;
  const std::unique_ptr<OpenedPicture> opened = open(picture, format);
  if (!opened) return std::nullopt;
  const Size stored = opened->stored();
  if (stored.width == 0 || stored.height == 0) return std::nullopt;
  const int orientation = opened->orientation();
  // The fitted size is the upright picture's; the pixels are decoded and
  // resampled as stored, and turned once they are few.
  const bool sideways = orientation >= 5 && orientation <= 8;
  const auto across = [sideways](Size s) { return sideways ? Size{s.height, s.width} : s; };
  const Size target = across(fitted_size(across(stored), box));

  std::optional<Pixels> pixels = opened->decoded(target);
  if (!pixels || pixels->width < target.width || pixels->height < target.height ||
      pixels->bgra.size() != std::size_t{pixels->width} * pixels->height * 4)
    return std::nullopt;
  if (pixels->width != target.width || pixels->height != target.height)
    *pixels = resampled(*pixels, target.width, target.height);
  Pixels fitted = oriented(std::move(*pixels), orientation);
  pixels.reset();

  opened->into_srgb(fitted);
  // Whether any pixel is less than opaque, looked for once and only where it
  // matters: every pixel of an opaque photo would be read.
  std::optional<bool> transparent;
  const auto is_transparent = [&] {
    if (!transparent) transparent = has_alpha(fitted);
    return *transparent;
  };
  const CopyForm form = copy_form(format, forms, is_transparent);
  if (form.on_white) {
    fitted = on_white(std::move(fitted));
    transparent = false;
  }
  if (form.format == Format::jpeg) transparent = false;
  // Not every system's BMP encoder writes alpha (Qt's writes 24 bits, Wine's
  // WIC too): a BMP with transparency is the program's own.
  auto bytes = form.format == Format::bmp && is_transparent()
                   ? bmp_with_alpha(fitted.width, fitted.height, fitted.bgra)
                   : opened->encoded(fitted, form.format, is_transparent());
  if (!bytes) return std::nullopt;
  return Copy{std::move(*bytes), form.format};
} catch (const std::bad_alloc&) {
  // A picture too large for the memory there is, although within the limit.
  return std::nullopt;
}

}  // namespace fitting
