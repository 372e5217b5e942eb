#include "installer/fitted_copies.hpp"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "imaging/header_reader.hpp"
#include "imaging/picture_layer.hpp"
#include "installer/texts.hpp"
#include "platform/file_bytes.hpp"

namespace installer {
namespace {

using Failure = platform::TemporaryFolder::Failure;

std::string count_text(std::size_t n, std::size_t of) {
  char text[64];
  std::snprintf(text, sizeof text, "%zu of %zu", n, of);
  return text;
}

// What the fitting of one picture came to.
enum class Outcome { fitted, as_is, changed, unreadable, no_room, refused };

// Why pictures were not fitted, counted.
struct NotFitted {
  std::size_t no_room = 0;
  std::size_t refused = 0;
  std::size_t unreadable = 0;
  std::size_t total() const { return no_room + refused + unreadable; }
};

std::string filled(const char* format, const std::string& place) {
  char text[512];
  std::snprintf(text, sizeof text, format, place.c_str());
  return text;
}

// One notice for every picture that was to be fitted and was not: how many
// of how many, and why, with the place where there was no room.
std::string not_fitted_text(const NotFitted& counts, std::size_t of, const std::string& place) {
  std::vector<std::pair<std::size_t, std::string>> reasons;
  const auto add = [&](std::size_t n, std::string them, std::string it) {
    if (n > 0) reasons.emplace_back(n, n == 1 ? std::move(it) : std::move(them));
  };
  add(counts.no_room, filled(kNoRoomForThem, place), filled(kNoRoomForIt, place));
  add(counts.refused, filled(kNotStoredThem, place), filled(kNotStoredIt, place));
  add(counts.unreadable, kUnreadableThem, kUnreadableIt);
  char head[128];
  if (of == 1) {
    std::snprintf(head, sizeof head, "%s", kNotFittedTheOne);
  } else {
    std::snprintf(head, sizeof head, kNotFittedOfMany, counts.total(), of);
  }
  std::string text = head;
  if (reasons.size() == 1) return text + ": " + reasons.front().second + ".";
  text += ":";
  for (const auto& [n, why] : reasons) text += "\n" + std::to_string(n) + ": " + why;
  return text;
}

// What the file system of the copies must keep free: other programs need
// room too, and a disk filled to the last byte serves nobody.
std::uint64_t reserve(const platform::Room& room) {
  return std::min<std::uint64_t>(std::uint64_t{64} << 20, room.total / 20);
}

bool has_room_for(const std::string& folder, std::uint64_t bytes) {
  const auto room = platform::room_in(folder);
  // A system that cannot say lets the write tell.
  return !room || room->available >= bytes + reserve(*room);
}

// The least a copy of the picture can take: a BMP's rows are known before it
// is made (at 24 bits), a compressed copy's are not.
std::uint64_t least_copy_bytes(const Picture& picture) {
  if (picture.format != imaging::Format::bmp) return 0;
  const auto size =
      fitting::fitted_size({picture.width, picture.height}, {kMaxPictureWidth, kMaxPictureHeight});
  return 54 + (std::uint64_t{size.width} * 3 + 3) / 4 * 4 * size.height;
}

// The whole file, read rather than mapped, so that a file cut short by
// another program meanwhile is a short read, not a crash.
std::optional<std::vector<std::uint8_t>> whole(platform::ReadFile& file) {
  if (file.size() > platform::FileBytes::kLargestRead) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
  if (file.read_at(0, bytes) != bytes.size()) return std::nullopt;
  return bytes;
}

std::string folded(std::string_view name) {
  std::string text(name);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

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

// The names the run's pictures have in the folders they are copied from, in
// the lower case the game's Windows compares them in: the pictures shown as
// they are, the copies that keep their sources' names, and each new name as
// it is given.
class Names {
 public:
  Names(const std::vector<Picture>& goodfiles, const std::vector<PictureToFit>& to_fit,
        bool png_shown) {
    for (const Picture& picture : goodfiles) taken_.insert(folded(picture.name));
    for (const PictureToFit& fit : to_fit) {
      if (fitting::keeps_its_format(fit.picture.format, png_shown) && !in_other_form(fit.picture))
        taken_.insert(folded(fit.picture.name));
    }
  }

  // A copy in its source's format, under a name the game takes, keeps the
  // name. Any other is named after its source with its own format's
  // extension ("IMG_0001.HEIC" gives "IMG_0001.jpg"); where another picture
  // of the run has that name, the source's whole name goes before the
  // extension ("IMG_0001.HEIC.jpg"), and then a number.
  std::string name_for(const Picture& source, imaging::Format copy) {
    if (copy == source.format && !in_other_form(source)) return source.name;
    const std::string extension = extension_of(copy);
    const auto dot = source.name.rfind('.');
    const std::string stem = source.name.substr(0, dot == 0 ? std::string::npos : dot);
    std::vector<std::string> candidates{stem + extension, source.name + extension};
    for (int n = 2; n < 1000; ++n) {
      candidates.push_back(source.name + " (" + std::to_string(n) + ")" + extension);
    }
    for (const std::string& candidate : candidates) {
      if (taken_.insert(folded(candidate)).second) return candidate;
    }
    return {};
  }

 private:
  std::set<std::string> taken_;
};

// Fits one picture into the folder. The picture is opened by its name in its
// folder; one that is no longer what the survey saw is examined again, and
// taken as it is when the game now shows it so, fitted when it still needs a
// copy, and left out when it is no picture now. A copy joins the pictures
// only when the program's own header reading takes it as the survey would
// have, in a format the game shows.
Outcome fit_one(Picture& picture, fitting::Fitter& fitter, platform::TemporaryFolder& folder,
                Names& names, bool png_shown) {
  if (!has_room_for(folder.path(), least_copy_bytes(picture))) return Outcome::no_room;
  auto file = picture.folder->open_file(picture.name);
  if (!file) return Outcome::changed;
  if (file->seen() != picture.seen) {
    auto now = examine_file(*file, picture.folder, picture.name);
    if (!now) return Outcome::changed;
    picture = std::move(*now);
    if (shown_as_it_is(picture)) return Outcome::as_is;
  }
  const auto bytes = whole(*file);
  if (!bytes || !file->unchanged()) return Outcome::changed;
  file.reset();
  const auto copy =
      fitter.fit(*bytes, picture.format, {kMaxPictureWidth, kMaxPictureHeight}, png_shown);
  if (!copy) return Outcome::unreadable;
  const bool shown_format = copy->format == imaging::Format::jpeg ||
                            copy->format == imaging::Format::bmp ||
                            (copy->format == imaging::Format::png && png_shown);
  imaging::MemorySource source(copy->bytes);
  const auto identified = imaging::picture_layer().identify(source);
  if (!shown_format || !identified || identified->driver->format != copy->format)
    return Outcome::unreadable;
  Picture fitted{folder.folder(),
                 names.name_for(picture, copy->format),
                 copy->format,
                 identified->header.width,
                 identified->header.height,
                 {}};
  if (fitted.name.empty() || !within_limits(fitted)) return Outcome::unreadable;
  if (!has_room_for(folder.path(), copy->bytes.size())) return Outcome::no_room;
  const auto written = folder.write(fitted.name, copy->bytes);
  if (!written) return written.error() == Failure::no_room ? Outcome::no_room : Outcome::refused;
  fitted.seen = *written;
  picture = std::move(fitted);
  return Outcome::fitted;
}

// The question: the fitting one when every picture is only large, else the
// one that names the other forms too.
std::string question_for(const std::vector<PictureToFit>& to_fit) {
  const bool other_forms = std::ranges::any_of(
      to_fit, [](const PictureToFit& fit) { return in_other_form(fit.picture); });
  return other_forms ? counted(to_fit.size(), kCopyQuestionForOne, kCopyQuestion)
                     : counted(to_fit.size(), kFitQuestionForOne, kFitQuestion);
}

}  // namespace

std::optional<platform::TemporaryFolder> offer_fitted_copies(ui::MainWindow& root,
                                                             fitting::Fitter& fitter,
                                                             SurveyResult& found, bool png_shown) {
  std::vector<PictureToFit> fittable = std::move(found.to_fit);
  found.to_fit.clear();
  if (fittable.empty()) return std::nullopt;
  if (root.ask(question_for(fittable), {"Yes", "No"}) != "Yes") return std::nullopt;
  Names names(found.goodfiles, fittable, png_shown);

  auto folder = platform::TemporaryFolder::create();
  NotFitted not_fitted;
  std::vector<Picture> goodfiles;
  std::size_t next = 0;  // the next accepted picture not yet placed
  const auto place_accepted_until = [&](std::size_t position) {
    for (; next < position && next < found.goodfiles.size(); ++next) {
      goodfiles.push_back(std::move(found.goodfiles[next]));
    }
  };
  {
    const auto busy = root.busy_box(kBusyFitting);
    for (std::size_t i = 0; i < fittable.size(); ++i) {
      busy->set_status(count_text(i + 1, fittable.size()));
      root.keep_alive();
      place_accepted_until(fittable[i].position);
      Picture& picture = fittable[i].picture;
      const Outcome outcome =
          folder ? fit_one(picture, fitter, *folder, names, png_shown)
                 : (folder.error() == Failure::no_room ? Outcome::no_room : Outcome::refused);
      switch (outcome) {
        case Outcome::fitted:
        case Outcome::as_is:
          found.total_bytes += picture.size();
          goodfiles.push_back(std::move(picture));
          break;
        case Outcome::changed:
          ++found.changed;
          break;
        case Outcome::unreadable:
          ++not_fitted.unreadable;
          break;
        case Outcome::no_room:
          ++not_fitted.no_room;
          break;
        case Outcome::refused:
          ++not_fitted.refused;
          break;
      }
    }
    place_accepted_until(found.goodfiles.size());
  }
  found.goodfiles = std::move(goodfiles);
  if (not_fitted.total() > 0) {
    root.show_error(kNotFittedTitle, not_fitted_text(not_fitted, fittable.size(),
                                                     platform::TemporaryFolder::place()));
  }
  if (!folder) return std::nullopt;
  return std::move(*folder);
}

}  // namespace installer
