#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "fitting/fitter.hpp"
#include "game/pictures.hpp"
#include "installer/picture_bytes.hpp"

namespace installer {

// The forms the game's rules give a fitted copy.
fitting::CopyForms copy_forms(const game::Rules& rules);

// A picture's bytes handed to a worker, and the copy that comes back.
struct FittingJob {
  PictureBytes bytes;
  imaging::Format format = imaging::Format::unknown;
  std::future<std::optional<fitting::Copy>> copy;
};

// Fitting is decoding and encoding, and those of different pictures share
// nothing: each runs on a thread of its own, as many at once as the process
// has processors (platform::usable_cores) up to the fitter's workers, while
// the run's own thread reads the pictures, stores the copies in the
// listing's order and keeps the windows alive. A worker touches only the
// bytes it is given. A thread is started only where a picture waits and no
// worker is free (so never more than there are pictures), and lives for the
// whole step, so that what a fitter keeps for a thread (WIC's factory on
// Windows) is made once; where the system gives none, a picture is fitted on
// the run's thread.
class FittingWorkers {
 public:
  // each_done is called on the worker's thread as each copy is there (it
  // wakes the run's thread where that waits for one).
  FittingWorkers(fitting::Fitter& fitter, const game::Rules& rules,
                 std::function<void()> each_done = {});
  ~FittingWorkers();
  FittingWorkers(const FittingWorkers&) = delete;
  FittingWorkers& operator=(const FittingWorkers&) = delete;

  // How many pictures may be in flight at once: as many as the process has
  // processors, at most the fitter's workers.
  std::size_t most() const { return most_; }
  static unsigned most_for(const fitting::Fitter& fitter);

  // How many worker threads have been started so far.
  std::size_t started() const;

  // Hands the job's bytes to a worker; its copy comes in job.copy.
  void start(FittingJob& job);

  // The job's copy, waited for; until it is there, meanwhile is called again
  // and again (it waits, answering the windows, until each_done wakes it:
  // see MainWindow::wait_answering).
  static std::optional<fitting::Copy> copy_of(FittingJob& job,
                                              const std::function<void()>& meanwhile);

  // Whether the job's copy is there (or the job was never started).
  static bool done(const FittingJob& job);

 private:
  using Task = std::packaged_task<std::optional<fitting::Copy>()>;
  void work();

  fitting::Fitter& fitter_;
  fitting::CopyForms forms_;
  std::function<void()> each_done_;
  std::size_t most_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  // Last, so that the threads are joined before anything they use goes.
  std::vector<std::jthread> threads_;
};

}  // namespace installer
