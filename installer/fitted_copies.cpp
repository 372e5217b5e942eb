#include "installer/fitted_copies.hpp"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "imaging/header_reader.hpp"
#include "imaging/picture_layer.hpp"
#include "installer/texts.hpp"
#include "platform/file_bytes.hpp"
#include "platform/path_text.hpp"

namespace installer {
namespace {

std::optional<fitting::Format> fitted_format(std::string_view driver) {
  if (driver == "JPEG") return fitting::Format::jpeg;
  if (driver == "PNG") return fitting::Format::png;
  if (driver == "BMP") return fitting::Format::bmp;
  return std::nullopt;  // GIF and raw PNM pictures are not fitted
}

std::string count_text(std::size_t n, std::size_t of) {
  char text[64];
  std::snprintf(text, sizeof text, "%zu of %zu", n, of);
  return text;
}

// A copy joins the pictures only when the program's own header reading takes
// it as the survey would have: a picture of the game's size.
bool fits(std::span<const std::uint8_t> copy) {
  imaging::MemorySource source(copy);
  const auto picture = imaging::picture_layer().identify(source);
  return picture && picture->header.width <= kMaxPictureWidth &&
         picture->header.height <= kMaxPictureHeight;
}

}  // namespace

std::optional<platform::TemporaryFolder> offer_fitted_copies(ui::MainWindow& root,
                                                             fitting::Fitter& fitter,
                                                             std::string_view source,
                                                             SurveyResult& found) {
  struct Fittable {
    const LargePicture* picture;
    fitting::Format format;
  };
  std::vector<Fittable> fittable;
  for (const LargePicture& picture : found.largefiles) {
    if (const auto format = fitted_format(picture.format)) fittable.push_back({&picture, *format});
  }
  if (fittable.empty()) return std::nullopt;

  char question[160];
  std::snprintf(question, sizeof question, kFitQuestion, static_cast<int>(fittable.size()));
  if (root.ask(question, {"Yes", "No"}) != "Yes") return std::nullopt;

  auto folder = platform::TemporaryFolder::create();
  const auto busy = root.busy_box(kBusyFitting);
  std::vector<std::string> goodfiles;
  std::vector<bool> fitted;
  std::size_t next = 0;  // the next accepted picture not yet placed
  const auto place_accepted_until = [&](std::size_t position) {
    for (; next < position && next < found.goodfiles.size(); ++next) {
      goodfiles.push_back(std::move(found.goodfiles[next]));
      fitted.push_back(false);
    }
  };
  for (std::size_t i = 0; i < fittable.size(); ++i) {
    busy->set_status(count_text(i + 1, fittable.size()));
    const LargePicture& picture = *fittable[i].picture;
    place_accepted_until(picture.position);
    if (!folder) continue;
    const auto bytes = platform::FileBytes::open(platform::join(source, picture.name));
    if (!bytes) continue;
    const auto copy =
        fitter.fit(bytes->bytes(), fittable[i].format, {kMaxPictureWidth, kMaxPictureHeight});
    if (!copy || !fits(*copy) || !folder->write(picture.name, *copy)) continue;
    goodfiles.push_back(platform::join(folder->path(), picture.name));
    fitted.push_back(true);
    found.total_bytes += copy->size();
  }
  place_accepted_until(found.goodfiles.size());
  found.goodfiles = std::move(goodfiles);
  found.fitted = std::move(fitted);
  if (folder) {
    found.fitted_folder = folder->path();
    found.fitted_name_start = platform::join(folder->path(), "").size();
  }
  return folder;
}

}  // namespace installer
