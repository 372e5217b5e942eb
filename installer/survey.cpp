#include "installer/survey.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "fitting/fitter.hpp"
#include "imaging/other_forms.hpp"
#include "imaging/picture_layer.hpp"
#include "installer/file_source.hpp"
#include "platform/fs.hpp"
#include "platform/read_ahead.hpp"
#include "text/ascii.hpp"

namespace installer {
namespace {

// Compares the extension, from the last "." on, without regard to case and
// without making a lower-case copy of every name in the folder.
bool has_extension(std::string_view name, std::span<const std::string> extensions) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return std::ranges::find(extensions, std::string()) != extensions.end();
  }
  const std::string_view extension = name.substr(dot);
  return std::ranges::any_of(extensions, [&](const std::string& allowed) {
    return text::equal_ignoring_ascii_case(extension, allowed);
  });
}

// What a file's content is: a picture the layer knows, with its size, or one
// in a form the game cannot show, whose size the program never reads.
struct Content {
  imaging::Format format = imaging::Format::unknown;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Identifies the content; nothing is known where the source would have waited.
Content identify(imaging::ByteSource& source, const imaging::HeaderDrivers& layer) {
  if (const auto picture = layer.identify(source)) {
    return {picture->driver->format, picture->header.width, picture->header.height};
  }
  return {imaging::other_form(source)};
}

// An allowed entry in the survey's window: opened and its first bytes read
// ahead of its turn, examined once they are there, its verdict kept until
// every entry before it has had its own, so that the results keep the
// listing's order.
struct Pending {
  // Asked for ahead and not arrived yet; arrived, and to be examined at its
  // turn (its reads announced); a read further in asked for and not there
  // yet; to be opened at its turn; done.
  enum class State { requested, arrived, fetching, to_open, decided };
  std::size_t entry = 0;
  std::optional<platform::ReadFile> file;
  // Its first bytes, where they were read ahead.
  std::span<const std::uint8_t> first;
  State state = State::arrived;
  int fetches = 0;
  // What examining it found: a format of unknown for no picture.
  platform::FileSeen seen;
  Content content;
};

// A header has only so many places beyond its first bytes; an entry whose
// bytes keep leaving memory before it is looked at again is examined at its
// turn instead.
constexpr int kMostFetches = 4;

// Examines one opened entry. One that may not wait gives up where a read would
// wait for the disk: those bytes are asked for, through the reader where there
// is one, and the entry is examined again once they are there, or, waiting,
// at its turn. The file is let go the moment the verdict is in.
void examine(Pending& pending, bool may_wait, const imaging::HeaderDrivers& layer,
             platform::ReadAhead* reader = nullptr, std::size_t slot = 0) {
  FileSource source(*pending.file, may_wait, pending.first);
  const Content content = identify(source, layer);
  if (source.would_wait()) {
    pending.state = Pending::State::arrived;
    if (reader && pending.fetches < kMostFetches) {
      ++pending.fetches;
      if (reader->fetch(slot, *pending.file, source.waited_offset(), source.waited_length())) {
        pending.state = Pending::State::fetching;
      }
    } else {
      pending.file->announce(source.waited_offset(), source.waited_length());
    }
    return;
  }
  pending.state = Pending::State::decided;
  if (content.format != imaging::Format::unknown) {
    pending.seen = pending.file->seen();
    pending.content = content;
  }
  pending.file.reset();
}

// Takes what arrived for an entry read ahead: its file and first bytes, or the
// bytes further in that were fetched for it; and looks at it at once where it
// can, so that a read further in is asked for long before its turn.
void take_arrival(Pending& pending, platform::ReadAhead& reader, std::size_t slot,
                  const imaging::HeaderDrivers& layer) {
  if (pending.state == Pending::State::fetching) {
    examine(pending, false, layer, &reader, slot);
    return;
  }
  pending.file = reader.take_file(slot);
  if (!pending.file) {
    pending.state = reader.open_failed(slot) ? Pending::State::to_open : Pending::State::decided;
    return;
  }
  pending.state = Pending::State::arrived;
  if (const auto first = reader.first_bytes(slot)) {
    pending.first = *first;
    examine(pending, false, layer, &reader, slot);
  }
}

}  // namespace

// A cold disk answers one small read at a time no faster than several at
// once. So the survey looks at each file without waiting for the disk; the
// first time a read would wait, it starts to keep a window of entries whose
// opening and first read are asked for ahead of their turns, all at once, and
// looks at each as soon as its bytes are there; a read further into a file is
// asked for as soon as the first read shows where it lies, and the file looked
// at again when those bytes are there. Only the entry whose turn it is is
// waited for. Warm, nothing ever waits, nothing is read ahead, and the survey
// costs what examining file after file costs.
SurveyResult survey(std::string_view folder, std::span<const std::string> allowed_extensions,
                    const std::function<void()>& between_files) {
  SurveyResult result;
  auto folder_opened = platform::Folder::open(folder);
  if (!folder_opened) return result;
  result.source = std::make_shared<const platform::Folder>(std::move(*folder_opened));
  const platform::Folder* opened = result.source.get();
  const auto names = opened->entries();
  if (!names) return result;
  const imaging::HeaderDrivers& layer = imaging::picture_layer();
  // The window, made the first time a read would wait.
  const std::size_t ahead = platform::files_open_ahead(kSurveyWindow);
  std::vector<Pending> ring(ahead);
  std::optional<platform::ReadAhead> reader;
  std::size_t head = 0;   // the slot of the entry whose turn it is
  std::size_t count = 0;  // entries in the window from head on
  std::size_t next = 0;   // the next name to look at
  const auto at = [&](std::size_t k) -> Pending& { return ring[(head + k) % ring.size()]; };
  for (;;) {
    if (between_files) between_files();
    for (; count < (reader ? ahead : 1) && next < names->size(); ++next) {
      if (!has_extension((*names)[next], allowed_extensions) &&
          !has_extension((*names)[next], kOtherFormExtensions))
        continue;
      const std::size_t slot = (head + count++) % ring.size();
      Pending& pending = ring[slot];
      pending = Pending{};
      pending.entry = next;
      if (reader) {
        pending.state = Pending::State::requested;
        reader->request(slot, (*names)[next]);
      } else {
        pending.file = opened->open_file((*names)[next]);
        if (pending.file) {
          examine(pending, false, layer);
          if (pending.state != Pending::State::decided && ahead > 1) {
            reader.emplace(*opened, ahead);
          }
        } else {
          pending.state = Pending::State::decided;
        }
      }
    }
    if (count == 0) break;
    if (reader) reader->send();
    Pending& first = at(0);
    while (first.state == Pending::State::requested || first.state == Pending::State::fetching) {
      const auto slot = reader->next_arrival();
      if (!slot) {
        first.state = Pending::State::to_open;  // never so: it is in flight
        break;
      }
      take_arrival(ring[*slot], *reader, *slot, layer);
    }
    if (first.state == Pending::State::to_open) {
      // It could not be opened ahead. What is in flight comes in, and the
      // files held ahead of it are let go, to be opened again at their turns,
      // so that it has the room that examining file after file would give it.
      while (const auto slot = reader->next_arrival()) {
        take_arrival(ring[*slot], *reader, *slot, layer);
      }
      for (std::size_t k = 1; k < count; ++k) {
        if (at(k).file) {
          at(k).file.reset();
          at(k).state = Pending::State::to_open;
        }
      }
      first.file = opened->open_file((*names)[first.entry]);
      first.first = {};
      first.state = first.file ? Pending::State::arrived : Pending::State::decided;
    }
    if (first.state == Pending::State::arrived) examine(first, true, layer);
    for (; count > 0 && at(0).state == Pending::State::decided; --count) {
      const Pending& done = at(0);
      // Every format driver of the survey's layer carries its format: an
      // entry without one is no picture.
      if (done.content.format != imaging::Format::unknown) {
        Picture picture{result.source,      (*names)[done.entry], done.content.format,
                        done.content.width, done.content.height,  done.seen};
        if (shown_as_it_is(picture)) {
          result.total_bytes += picture.size();
          result.goodfiles.push_back(std::move(picture));
        } else {
          result.to_fit.push_back({std::move(picture), result.goodfiles.size()});
        }
      }
      head = (head + 1) % ring.size();
    }
  }
  return result;
}

bool SurveyResult::has_fitted_copies() const {
  return std::ranges::any_of(goodfiles,
                             [&](const Picture& picture) { return picture.folder != source; });
}

bool within_limits(const Picture& picture) {
  return picture.width <= kMaxPictureWidth && picture.height <= kMaxPictureHeight;
}

bool in_other_form(const Picture& picture) {
  return fitting::is_other_form(picture.format) ||
         has_extension(picture.name, kOtherFormExtensions);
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
  return Picture{folder,        std::string(name), content.format,
                 content.width, content.height,    file.seen()};
}

std::optional<Picture> examine_again(const Picture& picture) {
  auto file = picture.folder->open_file(picture.name);
  if (!file) return std::nullopt;
  return examine_file(*file, picture.folder, picture.name);
}

std::string survey_report(const SurveyResult& result) {
  // Integer tenths, so that the rounding is exactly half up at every size.
  const std::uint64_t tenths = (result.total_bytes + 50'000) / 100'000;
  char text[128];
  std::snprintf(text, sizeof text, "Found %zu useful files totalling about %llu.%llu MB",
                result.goodfiles.size(), static_cast<unsigned long long>(tenths / 10),
                static_cast<unsigned long long>(tenths % 10));
  return text;
}

}  // namespace installer
