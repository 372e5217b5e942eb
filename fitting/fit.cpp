#include "fitting/fit.hpp"

#include "fitting/wholeness.hpp"
#include "game/pictures.hpp"

namespace fitting {

bool takes(std::span<const std::uint8_t> picture, Format format, std::uint64_t most) {
  if (format == Format::unknown || format == Format::wbmp || picture.empty() ||
      picture.size() > most)
    return false;
  if (format == Format::jpeg && !jpeg_is_whole(picture)) return false;
  if (format == Format::bmp && !bmp_is_whole(picture)) return false;
  return true;
}

CopyForm copy_form(Format format, bool png_shown, const std::function<bool()>& transparent) {
  const game::Png png = game::png_shown_if(png_shown);
  if (game::game_shows(format, png)) return {format, false};
  const bool any = transparent();
  const Format made = game::new_copy_format(any, png);
  return {made, any && made == Format::jpeg};
}

}  // namespace fitting
