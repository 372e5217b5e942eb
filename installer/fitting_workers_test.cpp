#include "installer/fitting_workers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/thread_priority.hpp"
#include "platform/usable_cores.hpp"

namespace installer {
namespace {

// Records how far below the process's priority each picture was fitted.
class PriorityRecordingFitter : public fitting::Fitter {
 public:
  std::optional<fitting::Copy> fit(std::span<const std::uint8_t>, fitting::Format, fitting::Size,
                                   const fitting::CopyForms&) override {
    below = platform::this_threads_priority_below();
    return fitting::Copy{{1, 2, 3}, fitting::Format::jpeg};
  }
  unsigned workers() const override { return 2; }
  std::atomic<int> below = -1;
};

// The workers run below the run's own thread, which keeps the windows (and a
// screen reader's questions) answered while every core fits pictures.
TEST(FittingWorkersTest, PicturesAreFittedBelowTheRunsOwnPriority) {
  ASSERT_EQ(platform::this_threads_priority_below(), 0);
  PriorityRecordingFitter fitter;
  FittingWorkers workers(fitter, game::Rules{});
  FittingJob job;
  job.bytes = {0xFF, 0xD8};
  job.format = fitting::Format::jpeg;
  workers.start(job);
  const auto copy = FittingWorkers::copy_of(job, [] {});
  ASSERT_TRUE(copy.has_value());
  EXPECT_GT(fitter.below.load(), 0);
  EXPECT_EQ(platform::this_threads_priority_below(), 0) << "the run's own thread was lowered";
}

// Each finished copy is told as it is there, from its worker's thread: the
// run's thread waits in the toolkit's event loop until then rather than
// looking every few milliseconds.
TEST(FittingWorkersTest, EachFinishedCopyIsTold) {
  PriorityRecordingFitter fitter;
  std::atomic<int> told = 0;
  std::atomic<bool> on_a_worker = true;
  const auto runs_on = std::this_thread::get_id();
  FittingWorkers workers(fitter, game::Rules{}, [&] {
    if (std::this_thread::get_id() == runs_on) on_a_worker = false;
    ++told;
  });
  std::vector<FittingJob> jobs(5);
  for (FittingJob& job : jobs) {
    job.bytes = {0xFF, 0xD8};
    job.format = fitting::Format::jpeg;
    workers.start(job);
  }
  for (FittingJob& job : jobs) {
    ASSERT_TRUE(FittingWorkers::copy_of(job, [] { std::this_thread::yield(); }).has_value());
  }
  // The last is told just after its copy is there.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (told < 5 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  EXPECT_EQ(told.load(), 5);
  EXPECT_TRUE(on_a_worker);
}

// Holds every picture until told to go on.
class HoldingFitter : public fitting::Fitter {
 public:
  std::optional<fitting::Copy> fit(std::span<const std::uint8_t>, fitting::Format, fitting::Size,
                                   const fitting::CopyForms&) override {
    std::unique_lock lock(mutex_);
    go_on_.wait(lock, [this] { return released_; });
    return fitting::Copy{{1}, fitting::Format::jpeg};
  }
  unsigned workers() const override { return 64; }
  void release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    go_on_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable go_on_;
  bool released_ = false;
};

// As many pictures at once as the process has processors (not the
// machine's: taskset, a container), and a thread only for a picture that
// waits: three pictures on a machine of many take three threads, not one
// for each processor.
TEST(FittingWorkersTest, StartsAWorkerForEachPictureWaitingUpToTheProcessors) {
  HoldingFitter fitter;
  FittingWorkers workers(fitter, game::Rules{});
  EXPECT_EQ(workers.most(), std::min(platform::usable_cores(), 64u));
  EXPECT_EQ(workers.started(), 0u) << "workers started before any picture";
  std::vector<FittingJob> jobs(3);
  for (FittingJob& job : jobs) {
    job.bytes = {0xFF, 0xD8};
    job.format = fitting::Format::jpeg;
    workers.start(job);
  }
  EXPECT_EQ(workers.started(), std::min<std::size_t>(3, workers.most()));
  fitter.release();
  for (FittingJob& job : jobs) {
    ASSERT_TRUE(FittingWorkers::copy_of(job, [] { std::this_thread::yield(); }).has_value());
  }
  EXPECT_LE(workers.started(), 3u);
}

}  // namespace
}  // namespace installer
