/*
 * Fits pictures on background threads: start() wraps a job's bytes in a task, leaves its future in
 * the job and queues it, work() runs queued tasks, and copy_of() waits for the result. One mutex
 * guards the queue, the idle count, the stop flag and the thread list. The fitter is held by
 * reference, so it must outlive the workers.
 */
#include "installer/fitting_workers.hpp"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <utility>

#include "game/pictures.hpp"
#include "installer/survey.hpp"
#include "platform/thread_priority.hpp"
#include "platform/usable_cores.hpp"

namespace installer {

fitting::CopyForms copy_forms(const game::Rules& rules) {
  return {rules.shown_formats(), rules.new_copy_format(false), rules.new_copy_format(true)};
}

FittingWorkers::FittingWorkers(fitting::Fitter& fitter, const game::Rules& rules,
                               std::function<void()> each_done)
    : fitter_(fitter),
      forms_(copy_forms(rules)),
      each_done_(std::move(each_done)),
      most_(most_for(fitter)) {
  threads_.reserve(most_);
}

unsigned FittingWorkers::most_for(const fitting::Fitter& fitter) {
  // The inner max keeps the upper bound from falling below 1, as clamp requires: 8 cores and 2
  // workers give 2, and 0 workers give 1.
  return std::clamp(platform::usable_cores(), 1u, std::max(1u, fitter.workers()));
}

std::size_t FittingWorkers::started() const {
  const std::lock_guard lock(mutex_);
  return threads_.size();
}

FittingWorkers::~FittingWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // A worker leaves only once the queue is empty, so tasks still queued are run before threads_ is
  // joined.
  wake_.notify_all();
}

void FittingWorkers::start(FittingJob& job) {
  Task task([this, bytes = std::move(job.bytes), format = job.format]() {
    try {
      return fitter_.fit(bytes, format, {game::kLargestPictureWidth, game::kLargestPictureHeight},
                         forms_);
    } catch (const std::bad_alloc&) {
      // A picture too large for the memory there is, although within the limit.
      return std::optional<fitting::Copy>();
    }
  });
  job.copy = task.get_future();
  {
    const std::lock_guard lock(mutex_);
    // An idle worker may already be spoken for by a queued task: with one idle and one queued,
    // another picture needs a new thread; with one idle and none queued it does not.
    if (idle_ <= queue_.size() && threads_.size() < most_) {
      try {
        threads_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        // as many as the system gives
      }
    }
    if (!threads_.empty()) {
      queue_.push_back(std::move(task));
      wake_.notify_one();
      return;
    }
  }
  // There is no worker to take the task, so the copy is ready when start() returns.
  task();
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
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      --idle_;
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // Run without the lock, so that start() and the other workers can go on; the copy is ready
    // before each_done_ is called.
    task();
    if (each_done_) each_done_();
  }
}

}  // namespace installer
