#include "installer/survey.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "fitting/fitter.hpp"
#include "game/paths.hpp"
#include "game/pictures.hpp"
#include "imaging/formats/format_table.hpp"
#include "imaging/header_reader.hpp"
#include "imaging/picture_layer.hpp"
#include "installer/extension_set.hpp"
#include "installer/file_source.hpp"
#include "installer/texts.hpp"
#include "platform/entries_in_order.hpp"
#include "platform/fs.hpp"
#include "platform/path_text.hpp"

namespace installer {
namespace {

const ExtensionSet& other_form_extensions() {
  static const ExtensionSet extensions(game::other_form_extensions());
  return extensions;
}

// What a file's content is: a picture the layer knows, with its size, or one
// in a form the game cannot show, whose size the program never reads.
struct Content {
  imaging::Format format = imaging::Format::unknown;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

static_assert(imaging::kOtherFormPrefix <= imaging::HeaderReader::kStartSize,
              "the other forms are told by the first bytes the header reader keeps");

// Identifies the content, the other forms by the same first bytes; nothing is
// known where the source would have waited.
Content identify(imaging::ByteSource& source, const imaging::HeaderDrivers& layer) {
  imaging::HeaderReader reader(source);
  if (const auto picture = layer.identify(reader)) {
    return {picture->driver->format, picture->header.width, picture->header.height};
  }
  return {imaging::other_form(reader.start())};
}

// What the survey learns of an entry: its content, and the file as it was
// then, for a picture.
struct Examined {
  Content content;
  platform::FileSeen seen;
};

// Examines an opened entry; one that may not wait says where a read would
// have waited for the disk.
platform::Look<Examined> examine(platform::ReadFile& file, std::span<const std::uint8_t> first,
                                 platform::Wait wait, const imaging::HeaderDrivers& layer) {
  FileSource source(file, wait, first);
  const Content content = identify(source, layer);
  if (source.would_wait()) {
    return platform::WouldWait{source.waited_offset(), source.waited_length()};
  }
  if (content.format == imaging::Format::unknown) return Examined{};
  return Examined{content, file.seen()};
}

}  // namespace

// A cold disk answers one small read at a time no faster than several at
// once: the entries come through a reader that reads ahead of their turns
// once a read would wait (EntriesInOrder), and warm the survey costs what
// examining file after file costs.
SurveyResult survey(std::string_view folder, std::span<const std::string> allowed_extensions,
                    const std::function<void()>& between_files,
                    const std::function<void(std::size_t folders, std::size_t files)>& counted) {
  SurveyResult result;
  auto folder_opened = platform::Folder::open(folder);
  if (!folder_opened) return result;
  result.source = std::make_shared<const platform::Folder>(std::move(*folder_opened));
  // The copies of earlier runs and the games' own pictures are no pictures to
  // add. Their folders are opened only where there are folders inside, and
  // let go before the files are examined.
  const ExtensionSet examined_extensions(allowed_extensions, game::other_form_extensions());
  auto tree = [&] {
    std::optional<std::vector<platform::Folder>> game_folders;
    return list_tree(
        result.source, examined_extensions,
        [&](const platform::Folder& inside) {
          if (!game_folders) {
            game_folders.emplace();
            for (const std::string& path : game::picture_folders()) {
              if (auto opened = platform::Folder::open(path)) {
                game_folders->push_back(std::move(*opened));
              }
            }
          }
          return std::ranges::any_of(
              *game_folders, [&](const platform::Folder& game) { return inside.same_as(game); });
        },
        [&](std::size_t folders) {
          if (between_files) between_files();
          if (counted) counted(folders, 0);
        });
  }();
  if (!tree) return result;
  const std::size_t folders_inside = tree->folders.size() - 1;
  // Room for every entry a picture at once: room never written costs no
  // memory, where growing a list of thousands of pictures would move it again
  // and again into memory new each time.
  result.goodfiles.reserve(tree->entries.size());
  const imaging::HeaderDrivers& layer = imaging::picture_layer();
  platform::EntriesInOrder entries(
      tree->entries, platform::EveryEntry{}, platform::files_open_ahead(kSurveyWindow),
      [&](platform::ReadFile& file, std::span<const std::uint8_t> first, platform::Wait wait) {
        return examine(file, first, wait, layer);
      });
  // How often the count moves while files are examined.
  constexpr std::size_t kCountEvery = 1000;
  std::size_t examined_count = 0;
  for (;;) {
    if (between_files) between_files();
    const auto entry = entries.next();
    if (!entry) break;
    ++examined_count;
    if (counted && folders_inside > 0 && examined_count % kCountEvery == 0) {
      counted(folders_inside, examined_count);
    }
    // Every format driver of the survey's layer carries its format: an entry
    // without one is no picture.
    if (!entry->verdict || entry->verdict->content.format == imaging::Format::unknown) continue;
    const Examined& examined = *entry->verdict;
    const LookedInto& in = tree->folders[tree->folder_of[entry->index]];
    // Each entry is handed out once, and its name is not looked at again.
    Picture picture{in.folder,
                    std::move(tree->entries[entry->index].name),
                    examined.content.format,
                    examined.content.width,
                    examined.content.height,
                    examined.seen,
                    {}};
    const bool own = entry->index < tree->own;
    if (!own) {
      if (result.inside.folders.empty() || result.inside.folders.back().folder != in.folder) {
        result.inside.folders.push_back(in);
      }
      picture.inside = result.inside.folders.size() - 1;
    }
    if (!shown_as_it_is(picture)) {
      picture.settled = Settled::to_fit;
    } else if (own) {
      result.total_bytes += picture.size();
    }
    result.goodfiles.push_back(std::move(picture));
  }
  result.inside.more = tree->more;
  return result;
}

void include_inside(SurveyResult& result) {
  if (result.inside.included) return;
  result.total_bytes += result.bytes_inside();
  result.inside.included = true;
}

void leave_out_inside(SurveyResult& result) {
  if (result.inside.included) return;
  std::erase_if(result.goodfiles,
                [](const Picture& picture) { return picture.inside != kNotInside; });
  result.inside = {};
}

std::size_t SurveyResult::count_inside() const {
  return static_cast<std::size_t>(std::ranges::count_if(
      goodfiles, [](const Picture& picture) { return picture.inside != kNotInside; }));
}

std::uint64_t SurveyResult::bytes_inside() const {
  std::uint64_t bytes = 0;
  for (const Picture& picture : goodfiles) {
    if (picture.inside != kNotInside && picture.settled == Settled::kept) bytes += picture.size();
  }
  return bytes;
}

std::size_t SurveyResult::count_to_fit() const {
  return static_cast<std::size_t>(std::ranges::count_if(
      goodfiles, [](const Picture& picture) { return picture.settled == Settled::to_fit; }));
}

bool SurveyResult::has_fitted_copies() const {
  return std::ranges::any_of(
      goodfiles, [](const Picture& picture) { return picture.settled == Settled::fitted; });
}

bool SurveyResult::holds_originals(const platform::Folder& folder) const {
  return (source && folder.same_as(*source)) ||
         (inside.included && std::ranges::any_of(inside.folders, [&](const LookedInto& in) {
            return folder.same_as(*in.folder);
          }));
}

std::string SurveyResult::path_of(std::string_view source_path, const Picture& picture) const {
  if (picture.inside != kNotInside && inside.included && picture.inside < inside.folders.size()) {
    return platform::join(platform::join(source_path, inside.folders[picture.inside].path),
                          picture.name);
  }
  return platform::join(source_path, picture.name);
}

bool within_limits(const Picture& picture) {
  return picture.width <= game::kLargestPictureWidth &&
         picture.height <= game::kLargestPictureHeight;
}

bool in_other_form(const Picture& picture) {
  return game::is_other_form(picture.format) || other_form_extensions().holds(picture.name);
}

bool shown_as_it_is(const Picture& picture) {
  return within_limits(picture) && !in_other_form(picture);
}

std::optional<Picture> examine_file(platform::ReadFile& file,
                                    const std::shared_ptr<const platform::Folder>& folder,
                                    std::string_view name) {
  FileSource source(file);
  const Content content = identify(source, imaging::picture_layer());
  if (content.format == imaging::Format::unknown) return std::nullopt;
  return Picture{
      folder, std::string(name), content.format, content.width, content.height, file.seen(), {}};
}

std::optional<Picture> examine_again(const Picture& picture) {
  auto file = picture.folder->open_file(picture.name);
  if (!file) return std::nullopt;
  return examine_again(picture, *file);
}

std::optional<Picture> examine_again(const Picture& picture, platform::ReadFile& file) {
  auto now = examine_file(file, picture.folder, picture.name);
  if (now) {
    now->settled = picture.settled;
    now->inside = picture.inside;
    now->copy_name = picture.copy_name;
  }
  return now;
}

std::string survey_report(const SurveyResult& result) {
  // Integer tenths, so that the rounding is exactly half up at every size.
  const std::uint64_t tenths = (result.total_bytes + 50'000) / 100'000;
  char text[128];
  // The pictures of the run: neither to be fitted still nor held apart.
  const auto in_run = std::ranges::count_if(result.goodfiles, [&](const Picture& picture) {
    return picture.settled != Settled::to_fit &&
           (picture.inside == kNotInside || result.inside.included);
  });
  std::snprintf(text, sizeof text, kFoundReport, static_cast<std::size_t>(in_run),
                static_cast<unsigned long long>(tenths / 10),
                static_cast<unsigned long long>(tenths % 10));
  return text;
}

}  // namespace installer
