#include "installer/copy_all.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "installer/texts.hpp"

namespace installer {
namespace {

using Copied = platform::CopyTarget::Copied;
using Clock = std::chrono::steady_clock;

// A copy quicker than this shows nothing: a window that flashes up tells
// nothing but that something happened.
constexpr std::chrono::milliseconds kShownAfter{1000};
// The run's thread waits for the copy's, which wakes it after each picture;
// this long at most where a wake went astray.
constexpr std::chrono::milliseconds kLongestWait{50};

// How far the copy's thread has come, read by the run's thread.
struct Progress {
  std::atomic<std::size_t> done{0};
  std::atomic<std::uint64_t> bytes{0};
  std::atomic<bool> ended{false};
};

CopiedAll copy_each(platform::CopyTarget& into, const SurveyResult& found, Progress& progress,
                    ui::MainWindow& root) {
  CopiedAll all;
  all.left_out = found.changed;
  const auto& pictures = found.goodfiles;
  for (std::size_t i = 0; i < pictures.size() && !all.failed; ++i) {
    const Picture& picture = pictures[i];
    // The next picture, so that a cold disk reads it while this one is copied.
    const Picture* next = i + 1 < pictures.size() ? &pictures[i + 1] : nullptr;
    Copied copied = into.copy_in(*picture.folder, picture.name, picture.seen, picture.copy_name,
                                 next ? next->folder.get() : nullptr, next ? next->name : "");
    if (copied == Copied::changed) {
      // Examined again, as the survey would: copied as it is now while it is
      // a picture within the limits, left out when it is not.
      const auto now = examine_again(picture);
      copied = now && within_limits(*now)
                   ? into.copy_in(*now->folder, now->name, now->seen, picture.copy_name)
                   : Copied::changed;
    }
    if (copied == Copied::changed) {
      ++all.left_out;
    } else if (copied != Copied::yes) {
      all.failed = &picture;
      all.why = copied;
    }
    progress.bytes += picture.size();
    ++progress.done;
    root.wake();
  }
  // The pictures copied before a failure stay: they take their names too.
  all.finished = into.finish();
  return all;
}

// The busy window of a copy that takes its time, and its count.
class CopyingShown {
 public:
  CopyingShown(ui::MainWindow& root, const SurveyResult& found)
      : root_(root), of_(found.goodfiles.size()), of_bytes_(found.total_bytes) {}

  void show(std::size_t done, std::uint64_t bytes) {
    if (!busy_) {
      if (Clock::now() - started_ < kShownAfter) return;
      busy_ = root_.busy_box(kBusyCopying);
    }
    // The picture being copied, and the megabytes copied so far.
    const std::size_t at = std::min(done + 1, of_);
    if (at == shown_) return;
    shown_ = at;
    char text[128];
    std::snprintf(text, sizeof text, kCopyingCount, at, of_, megabytes(bytes),
                  megabytes(of_bytes_));
    busy_->set_status(text);
  }

 private:
  // In megabytes of 1,000,000 bytes, as the report counts them.
  static double megabytes(std::uint64_t bytes) {
    const std::uint64_t tenths = bytes / 100'000;
    return static_cast<double>(tenths) / 10;
  }

  ui::MainWindow& root_;
  std::size_t of_;
  std::uint64_t of_bytes_;
  Clock::time_point started_ = Clock::now();
  std::unique_ptr<ui::BusyWindow> busy_;
  std::size_t shown_ = 0;
};

}  // namespace

CopiedAll copy_all(ui::MainWindow& root, platform::CopyTarget& into, const SurveyResult& found) {
  Progress progress;
  CopiedAll all;
  {
    CopyingShown shown(root, found);
    std::jthread copying([&] {
      try {
        all = copy_each(into, found, progress, root);
      } catch (const std::exception&) {
        // Out of memory, say: the picture at work is the one that failed,
        // and the copies not yet named go with the target (whole or absent).
        all = CopiedAll{};
        const std::size_t at = progress.done;
        all.failed = at < found.goodfiles.size() ? &found.goodfiles[at] : nullptr;
        all.finished.copied = Copied::failed;
      }
      progress.ended = true;
      root.wake();
    });
    do {
      root.wait_answering(kLongestWait);
      shown.show(progress.done, progress.bytes);
    } while (!progress.ended);
  }
  return all;
}

}  // namespace installer
