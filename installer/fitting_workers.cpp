#include "installer/fitting_workers.hpp"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <utility>

#include "game/pictures.hpp"
#include "installer/survey.hpp"
#include "platform/thread_priority.hpp"

namespace installer {

FittingWorkers::FittingWorkers(fitting::Fitter& fitter, bool png_shown,
                               std::function<void()> each_done)
    : fitter_(fitter),
      png_shown_(png_shown),
      each_done_(std::move(each_done)),
      most_(std::max(1u, fitter.workers())) {
  for (std::size_t k = 0; k < most_; ++k) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // as many as the system gives
    }
  }
}

FittingWorkers::~FittingWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
}

void FittingWorkers::start(FittingJob& job) {
  Task task([this, bytes = std::move(job.bytes), format = job.format]() {
    try {
      return fitter_.fit(bytes, format, {game::kLargestPictureWidth, game::kLargestPictureHeight},
                         png_shown_);
    } catch (const std::bad_alloc&) {
      // A picture too large for the memory there is, although within the limit.
      return std::optional<fitting::Copy>();
    }
  });
  job.copy = task.get_future();
  if (threads_.empty()) {
    task();
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

std::optional<fitting::Copy> FittingWorkers::copy_of(FittingJob& job,
                                                     const std::function<void()>& meanwhile) {
  while (!done(job)) meanwhile();
  return job.copy.get();
}

bool FittingWorkers::done(const FittingJob& job) {
  return !job.copy.valid() ||
         job.copy.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}

void FittingWorkers::work() {
  // Fitting takes every core it is given; the windows and a screen reader's
  // questions to them are answered first.
  platform::lower_this_threads_priority();
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
    if (each_done_) each_done_();
  }
}

}  // namespace installer
