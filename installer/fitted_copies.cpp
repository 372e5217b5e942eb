#include "installer/fitted_copies.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/pictures.hpp"
#include "imaging/header_reader.hpp"
#include "imaging/picture_layer.hpp"
#include "installer/copy_names.hpp"
#include "installer/fitting_workers.hpp"
#include "installer/picture_bytes.hpp"
#include "installer/texts.hpp"
#include "platform/file_bytes.hpp"

namespace installer {
namespace {

using Failure = platform::TemporaryFolder::Failure;

// The run's thread waits for a worker's copy in the toolkit's event loop, which
// each finished copy wakes; this long at most where a wake went astray.
constexpr std::chrono::milliseconds kLongestWaitForACopy{50};

std::string count_text(std::size_t n, std::size_t of) {
  char text[64];
  std::snprintf(text, sizeof text, kFittingCount, n, of);
  return text;
}

// What the fitting of one picture came to.
enum class Outcome { fitted, as_is, changed, unreadable, no_room, refused };

// Why pictures were not fitted, counted.
struct NotFitted {
  std::size_t no_room = 0;
  std::size_t refused = 0;
  std::size_t unreadable = 0;
  // The formats of those that could not be read, in the order first met.
  std::vector<imaging::Format> unreadable_formats;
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
  const auto size = fitting::fitted_size({picture.width, picture.height},
                                         {game::kLargestPictureWidth, game::kLargestPictureHeight});
  return 54 + (std::uint64_t{size.width} * 3 + 3) / 4 * 4 * size.height;
}

// The whole file, read rather than mapped, so that a file cut short by
// another program meanwhile is a short read, not a crash.
std::optional<PictureBytes> whole(platform::ReadFile& file) {
  if (file.size() > platform::FileBytes::kLargestRead) return std::nullopt;
  PictureBytes bytes(static_cast<std::size_t>(file.size()));
  if (file.read_at(0, bytes) != bytes.size()) return std::nullopt;
  return bytes;
}

// A picture on its way to being fitted: what it came to before it needed
// fitting, or its bytes handed to a worker and the copy that comes back.
struct Job {
  static Job ended(Outcome outcome) {
    Job job;
    job.outcome = outcome;
    return job;
  }
  std::optional<Outcome> outcome;
  FittingJob work;
};

// Reads one picture to be fitted. The picture is opened by its name in its
// folder; one that is no longer what the survey saw is examined again, and
// taken as it is when the game now shows it so, fitted when it still needs a
// copy, and left out when it is no picture now.
Job read_one(Picture& picture, platform::TemporaryFolder& folder) {
  if (!has_room_for(folder.path(), least_copy_bytes(picture))) return Job::ended(Outcome::no_room);
  auto file = picture.folder->open_file(picture.name);
  if (!file) return Job::ended(Outcome::changed);
  if (file->seen() != picture.seen) {
    auto now = examine_again(picture, *file);
    if (!now) return Job::ended(Outcome::changed);
    picture = std::move(*now);
    if (shown_as_it_is(picture)) return Job::ended(Outcome::as_is);
  }
  auto bytes = whole(*file);
  if (!bytes || !file->unchanged()) return Job::ended(Outcome::changed);
  Job job;
  job.work.bytes = std::move(*bytes);
  job.work.format = picture.format;
  return job;
}

// Stores a picture's copy in the folder. The copy joins the pictures only
// when the program's own header reading takes it as the survey would have,
// in a format the game shows.
Outcome store_one(Picture& picture, const std::optional<fitting::Copy>& copy,
                  platform::TemporaryFolder& folder, CopyNames& names, const game::Rules& rules) {
  if (!copy) return Outcome::unreadable;
  imaging::MemorySource source(copy->bytes);
  const auto identified = imaging::picture_layer().identify(source);
  if (!rules.shows(copy->format) || !identified || identified->driver->format != copy->format)
    return Outcome::unreadable;
  Picture fitted{folder.folder(),
                 names.name_for(picture, copy->format),
                 copy->format,
                 identified->header.width,
                 identified->header.height,
                 {},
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
std::string question_for(const std::vector<Picture>& goodfiles,
                         const std::vector<std::size_t>& to_fit) {
  const bool other_forms =
      std::ranges::any_of(to_fit, [&](std::size_t at) { return in_other_form(goodfiles[at]); });
  return other_forms ? counted(to_fit.size(), kCopyQuestionForOne.c_str(), kCopyQuestion.c_str())
                     : counted(to_fit.size(), kFitQuestionForOne.c_str(), kFitQuestion.c_str());
}

// What fitting made of the pictures: each copy (or a picture now shown as it
// is) settled in its source's place, the bytes they add, and the count of
// those that were not fitted, and why (they stay to be fitted, and leave).
struct FittingTally {
  std::uint64_t added_bytes = 0;
  std::size_t changed = 0;
  NotFitted not_fitted;

  void add(Outcome outcome, Picture& picture) {
    switch (outcome) {
      case Outcome::fitted:
      case Outcome::as_is:
        added_bytes += picture.size();
        picture.settled = outcome == Outcome::fitted ? Settled::fitted : Settled::kept;
        break;
      case Outcome::changed:
        ++changed;
        break;
      case Outcome::unreadable:
        ++not_fitted.unreadable;
        if (std::ranges::find(not_fitted.unreadable_formats, picture.format) ==
            not_fitted.unreadable_formats.end())
          not_fitted.unreadable_formats.push_back(picture.format);
        break;
      case Outcome::no_room:
        ++not_fitted.no_room;
        break;
      case Outcome::refused:
        ++not_fitted.refused;
        break;
    }
  }
};

// Fits every picture to be fitted (at those places of goodfiles) under the
// busy window, several at once, into the folder (or tallies each as refused,
// or with no room, where the folder could not be made).
FittingTally fit_all(ui::MainWindow& root, fitting::Fitter& fitter,
                     std::expected<platform::TemporaryFolder, Failure>& folder,
                     std::vector<Picture>& goodfiles, const std::vector<std::size_t>& fittable,
                     CopyNames& names, const game::Rules& rules) {
  FittingTally tally;
  const auto busy = root.busy_box(kBusyFitting);
  FittingWorkers workers(fitter, rules, [&root] { root.wake(); });
  // The pictures read and being fitted, oldest first: at most one for each
  // worker, so that only so many pictures' bytes are held at once.
  std::deque<Job> running;
  std::size_t read = 0;
  // The count shows the picture after those done, whichever worker did
  // them: it moves as soon as any is, every number in turn.
  std::size_t counted = 0;
  const auto count_up_to = [&](std::size_t done) {
    for (const std::size_t last = std::min(done + 1, fittable.size()); counted < last;) {
      busy->set_status(count_text(++counted, fittable.size()));
    }
  };
  const auto meanwhile = [&](std::size_t stored) {
    root.wait_answering(kLongestWaitForACopy);
    count_up_to(stored +
                static_cast<std::size_t>(std::ranges::count_if(
                    running, [](const Job& job) { return FittingWorkers::done(job.work); })));
  };
  for (std::size_t i = 0; i < fittable.size(); ++i) {
    count_up_to(i);
    root.keep_alive();
    for (; folder && read < fittable.size() && running.size() < workers.most(); ++read) {
      running.push_back(read_one(goodfiles[fittable[read]], *folder));
      if (!running.back().outcome) workers.start(running.back().work);
    }
    Picture& picture = goodfiles[fittable[i]];
    if (!folder) {
      tally.add(folder.error() == Failure::no_room ? Outcome::no_room : Outcome::refused, picture);
      continue;
    }
    Job job = std::move(running.front());
    running.pop_front();
    const Outcome outcome =
        job.outcome ? *job.outcome
                    : store_one(picture, FittingWorkers::copy_of(job.work, [&] { meanwhile(i); }),
                                *folder, names, rules);
    tally.add(outcome, picture);
  }
  return tally;
}

// One notice for the pictures that were not fitted, after the busy window,
// with what the system lacks where that is why pictures could not be read.
void tell_not_fitted(ui::MainWindow& root, const fitting::Fitter& fitter,
                     const NotFitted& not_fitted, std::size_t of, const platform::Folder* source) {
  if (not_fitted.total() == 0) return;
  std::string text = not_fitted_text(not_fitted, of, platform::TemporaryFolder::place(source));
  for (const imaging::Format format : not_fitted.unreadable_formats) {
    const std::string missing = fitter.missing_decoder(format);
    if (!missing.empty()) text += "\n" + missing;
  }
  root.show_error(kNotFittedTitle, text);
}

}  // namespace

FittedPictures offer_fitted_copies(ui::MainWindow& root, fitting::Fitter& fitter,
                                   SurveyResult found, const game::Rules& rules) {
  FittedPictures run;
  run.pictures = std::move(found);
  std::vector<Picture>& goodfiles = run.pictures.goodfiles;
  // Those that are not fitted leave the run.
  const auto leave_the_unfitted = [&] {
    std::erase_if(goodfiles,
                  [](const Picture& picture) { return picture.settled == Settled::to_fit; });
  };
  std::vector<std::size_t> fittable;
  for (std::size_t i = 0; i < goodfiles.size(); ++i) {
    if (goodfiles[i].settled == Settled::to_fit) fittable.push_back(i);
  }
  if (fittable.empty()) return run;
  if (root.ask(question_for(goodfiles, fittable), {kYes, kNo}) != kYes) {
    leave_the_unfitted();
    return run;
  }
  CopyNames names(goodfiles, rules);

  // Never inside the picture folder, which is only ever read.
  auto folder = platform::TemporaryFolder::create(run.pictures.source.get());
  FittingTally tally = fit_all(root, fitter, folder, goodfiles, fittable, names, rules);
  leave_the_unfitted();
  run.pictures.total_bytes += tally.added_bytes;
  run.pictures.changed += tally.changed;
  tell_not_fitted(root, fitter, tally.not_fitted, fittable.size(), run.pictures.source.get());
  if (folder) run.copies = std::move(*folder);
  return run;
}

}  // namespace installer
