#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/format.hpp"
#include "imaging/formats/format_table.hpp"

// What the game shows: the largest picture, and which pictures it shows as
// they are, which depends on its release; what becomes of the others.
namespace game {

// The largest picture the game shows; the two limits apply separately.
inline constexpr std::uint32_t kLargestPictureWidth = 1600;
inline constexpr std::uint32_t kLargestPictureHeight = 1200;

// The largest picture as the program's messages give it: "1600 x 1200".
inline std::string largest_picture_text() {
  return std::to_string(kLargestPictureWidth) + " x " + std::to_string(kLargestPictureHeight);
}

// Whether the game's release shows PNG pictures (png_allowed); every release
// shows JPEG and BMP ones.
enum class Png : bool { not_shown, shown };

constexpr Png png_shown_if(bool shown) { return shown ? Png::shown : Png::not_shown; }

// Which pictures of a format the game shows as they are.
enum class Shown { always, where_png_is_shown, never };

// One format as the game takes it.
struct PictureFormat {
  imaging::Format format = imaging::Format::unknown;
  Shown shown = Shown::never;
  // Told by its content alone, a form the game cannot show, of which copies
  // it shows are offered.
  bool other_form = false;
  // The format's extensions (its file's, in imaging/formats/): those the game
  // takes where it shows the format, else those by which a file is offered a
  // copy whatever its content (a GIF is taken for the picture its content is,
  // one named ".gif" the game does not show).
  std::span<const std::string_view> extensions;
  // The extension of a copy made in the format, where copies are.
  std::string_view copy_extension;
};

// One row for each format the program tells apart (a format not listed is
// one the game never shows and no copy is offered of by its content).
inline constexpr std::array kPictureFormats{
    PictureFormat{imaging::Format::bmp, Shown::always, false, imaging::kBmpExtensions, ".bmp"},
    PictureFormat{imaging::Format::jpeg, Shown::always, false, imaging::kJpegExtensions, ".jpg"},
    PictureFormat{imaging::Format::png, Shown::where_png_is_shown, false, imaging::kPngExtensions,
                  ".png"},
    PictureFormat{imaging::Format::heif, Shown::never, true, imaging::kHeifExtensions, {}},
    PictureFormat{imaging::Format::avif, Shown::never, true, imaging::kAvifExtensions, {}},
    PictureFormat{imaging::Format::webp, Shown::never, true, imaging::kWebpExtensions, {}},
    PictureFormat{imaging::Format::tiff, Shown::never, true, imaging::kTiffExtensions, {}},
    PictureFormat{imaging::Format::gif, Shown::never, false, imaging::kGifExtensions, {}},
};

constexpr const PictureFormat* picture_format(imaging::Format format) {
  for (const PictureFormat& row : kPictureFormats) {
    if (row.format == format) return &row;
  }
  return nullptr;
}

// Whether the game shows pictures of the format as they are.
constexpr bool game_shows(imaging::Format format, Png png) {
  const PictureFormat* row = picture_format(format);
  if (row == nullptr) return false;
  return row->shown == Shown::always ||
         (row->shown == Shown::where_png_is_shown && png == Png::shown);
}

// Whether the format is one of the forms the game cannot show, by the
// content alone.
constexpr bool is_other_form(imaging::Format format) {
  const PictureFormat* row = picture_format(format);
  return row != nullptr && row->other_form;
}

// The format of a copy that does not keep its source's: a PNG where the
// picture has transparent pixels and the game shows PNG, else a JPEG (of the
// picture laid on white, where it has them).
constexpr imaging::Format new_copy_format(bool transparent, Png png) {
  return transparent && png == Png::shown ? imaging::Format::png : imaging::Format::jpeg;
}

// The extension of a copy in the format (a JPEG's for a format copies are
// not made in).
constexpr std::string_view copy_extension(imaging::Format format) {
  const PictureFormat* row = picture_format(format);
  return row != nullptr && !row->copy_extension.empty()
             ? row->copy_extension
             : picture_format(imaging::Format::jpeg)->copy_extension;
}

// The extensions of the pictures the game shows as they are.
inline std::vector<std::string> shown_extensions(Png png) {
  std::vector<std::string> extensions;
  for (const PictureFormat& row : kPictureFormats) {
    if (row.shown == Shown::never || (row.shown == Shown::where_png_is_shown && png != Png::shown))
      continue;
    for (std::string_view extension : row.extensions) {
      if (!extension.empty()) extensions.emplace_back(extension);
    }
  }
  return extensions;
}

// The extensions of pictures in forms the game cannot show: a survey examines
// these entries too, so that copies the game shows can be offered of them.
inline std::vector<std::string> other_form_extensions() {
  std::vector<std::string> extensions;
  for (const PictureFormat& row : kPictureFormats) {
    if (row.shown != Shown::never) continue;
    for (std::string_view extension : row.extensions) {
      if (!extension.empty()) extensions.emplace_back(extension);
    }
  }
  return extensions;
}

// The game's rules for a run, settled once by the game check from the
// release installed (whether it shows PNG pictures): every step that asks
// which pictures the game shows, or what their copies become, asks this one
// value.
class Rules {
 public:
  constexpr Rules() = default;
  constexpr explicit Rules(Png png) : png_(png) {}

  constexpr Png png() const { return png_; }
  // Whether the game shows pictures of the format as they are.
  constexpr bool shows(imaging::Format format) const { return game_shows(format, png_); }
  // The format of a copy that does not keep its source's.
  constexpr imaging::Format new_copy_format(bool transparent) const {
    return game::new_copy_format(transparent, png_);
  }
  // The formats the game shows as they are, in the table's order.
  std::vector<imaging::Format> shown_formats() const {
    std::vector<imaging::Format> formats;
    for (const PictureFormat& row : kPictureFormats) {
      if (shows(row.format)) formats.push_back(row.format);
    }
    return formats;
  }
  // The extensions of the pictures the game shows as they are.
  std::vector<std::string> shown_extensions() const { return game::shown_extensions(png_); }

 private:
  Png png_ = Png::not_shown;
};

}  // namespace game
