#include "installer/survey.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "imaging/picture_layer.hpp"
#include "installer/file_source.hpp"
#include "platform/fs.hpp"
#include "platform/path_text.hpp"

namespace installer {
namespace {

// Compares the extension, from the last "." on, in lower case, without making
// a lower-case copy of every name in the folder.
bool is_allowed(std::string_view name, std::span<const std::string> allowed_extensions) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return std::ranges::find(allowed_extensions, std::string()) != allowed_extensions.end();
  }
  const std::string_view extension = name.substr(dot);
  return std::ranges::any_of(allowed_extensions, [&](const std::string& allowed) {
    return std::ranges::equal(extension, allowed, [](char a, char b) {
      return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
  });
}

// An allowed entry in the survey's window: opened ahead of its turn with its
// first bytes announced, examined once they are there, its verdict kept until
// every entry before it has had its own, so that the results keep the
// listing's order.
struct Pending {
  // Not looked at yet; looked at before its first bytes were there; looked at
  // as far as a read further in, announced since; done.
  enum class State { announced, start_missing, rest_missing, decided };
  enum class Verdict { refused, accepted, too_large };
  std::size_t entry = 0;
  std::optional<platform::ReadFile> file;
  State state = State::announced;
  Verdict verdict = Verdict::refused;
  std::uint64_t size = 0;
  std::string_view format;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Examines one entry. One that may not wait gives up where a read would wait
// for the disk, and is examined again, waiting, at its turn; its reads have
// been announced by then. The file is let go the moment the verdict is in.
void examine(Pending& pending, bool may_wait, const platform::Folder& folder, std::string_view name,
             const imaging::Registry& layer) {
  if (!pending.file) {
    // It did not open ahead of its turn; it may at its turn, as the window
    // may have held the last file the process could open.
    if (!may_wait) {
      pending.state = Pending::State::start_missing;
      return;
    }
    pending.file = folder.open_file(name);
    if (!pending.file) {
      pending.state = Pending::State::decided;
      return;
    }
  }
  FileSource source(*pending.file, may_wait);
  const auto picture = layer.identify(source);
  if (source.would_wait()) {
    pending.state =
        source.waited_at_start() ? Pending::State::start_missing : Pending::State::rest_missing;
    return;
  }
  pending.state = Pending::State::decided;
  if (picture) {
    const bool fits =
        picture->header.width <= kMaxPictureWidth && picture->header.height <= kMaxPictureHeight;
    pending.verdict = fits ? Pending::Verdict::accepted : Pending::Verdict::too_large;
    pending.size = pending.file->size();
    pending.format = picture->driver->name;
    pending.width = picture->header.width;
    pending.height = picture->header.height;
  }
  pending.file.reset();
}

}  // namespace

// A cold disk answers one small read at a time no faster than several at
// once. So the survey looks at each file without waiting for the disk; the
// first time a read would wait, it starts to keep a window of entries opened
// ahead of the one whose turn it is, their first bytes announced to the
// system, and looks at each as soon as its bytes may be there; a read further
// into a file is announced as soon as the first read shows where it lies.
// Only the entry whose turn it is is waited for. Warm, nothing ever waits, no
// window is opened, and the survey costs what examining file after file costs.
SurveyResult survey(std::string_view folder, std::span<const std::string> allowed_extensions) {
  SurveyResult result;
  const auto opened = platform::Folder::open(folder);
  if (!opened) return result;
  const auto names = opened->entries();
  if (!names) return result;
  result.name_start = platform::join(folder, "").size();
  const imaging::Registry& layer = imaging::picture_layer();
  std::array<Pending, kSurveyWindow> ring;
  // The window the survey widens to once a read would wait; one at first.
  const std::size_t ahead = platform::files_open_ahead(kSurveyWindow);
  std::size_t window = 1;
  std::size_t head = 0;   // the entry whose turn it is
  std::size_t count = 0;  // entries in the window from head on
  std::size_t next = 0;   // the next name to look at
  const auto at = [&](std::size_t k) -> Pending& { return ring[(head + k) % ring.size()]; };
  const auto look = [&](Pending& pending, bool may_wait) {
    examine(pending, may_wait, *opened, (*names)[pending.entry], layer);
  };
  for (;;) {
    for (; count < window && next < names->size(); ++next) {
      if (!is_allowed((*names)[next], allowed_extensions)) continue;
      Pending& pending = at(count++);
      pending = Pending{};
      pending.entry = next;
      pending.file = opened->open_file((*names)[next]);
      if (window == 1) {
        // Nothing is held ahead of it, so this is the one open at its turn.
        if (!pending.file) pending.state = Pending::State::decided;
      } else if (pending.file) {
        pending.file->announce(0, kSurveyAnnouncedStart);
      }
    }
    if (count == 0) break;
    if (at(0).state != Pending::State::decided) {
      std::size_t untried = 0;
      while (untried < count && at(untried).state != Pending::State::announced) ++untried;
      if (untried < count) {
        look(at(untried), false);
        if (at(untried).state != Pending::State::decided) {
          window = ahead;
        }
      } else {
        if (!at(0).file) {
          // It could not be opened ahead. The files held ahead of it are let
          // go, to be opened again at their turns, so that it has the room that
          // examining file after file would give it.
          for (std::size_t k = 1; k < count; ++k) at(k).file.reset();
        }
        look(at(0), true);
        // While it waited, the first bytes of the others may have come: where
        // they show a read further in, that read is announced now.
        for (std::size_t k = 1; k < count; ++k) {
          if (at(k).state == Pending::State::start_missing) look(at(k), false);
        }
      }
    }
    for (; count > 0 && at(0).state == Pending::State::decided; --count) {
      const Pending& done = at(0);
      const std::string& name = (*names)[done.entry];
      if (done.verdict == Pending::Verdict::accepted) {
        result.goodfiles.push_back(platform::join(folder, name));
        result.total_bytes += done.size;
      } else if (done.verdict == Pending::Verdict::too_large) {
        result.largefiles.push_back(
            {name, done.format, done.width, done.height, result.goodfiles.size()});
      }
      head = (head + 1) % ring.size();
    }
  }
  return result;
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
