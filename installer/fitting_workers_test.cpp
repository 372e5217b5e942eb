#include "installer/fitting_workers.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "platform/thread_priority.hpp"

namespace installer {
namespace {

// Records how far below the process's priority each picture was fitted.
class PriorityRecordingFitter : public fitting::Fitter {
 public:
  std::optional<fitting::Copy> fit(std::span<const std::uint8_t>, fitting::Format, fitting::Size,
                                   bool) override {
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
  FittingWorkers workers(fitter, false);
  FittingJob job;
  job.bytes = {0xFF, 0xD8};
  job.format = fitting::Format::jpeg;
  workers.start(job);
  const auto copy = FittingWorkers::copy_of(job, [] {});
  ASSERT_TRUE(copy.has_value());
  EXPECT_GT(fitter.below.load(), 0);
  EXPECT_EQ(platform::this_threads_priority_below(), 0) << "the run's own thread was lowered";
}

}  // namespace
}  // namespace installer
