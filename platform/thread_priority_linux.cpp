#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "platform/thread_priority.hpp"

namespace platform {
namespace {

// Niceness steps below the process's: enough for the thread that answers the
// desktop to be run first, on Linux a share of about ten to one against
// each worker.
constexpr int kStepsBelow = 10;

// On Linux a thread's niceness is its own, set and read by its thread id.
int niceness_of(pid_t thread) {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
  return errno == 0 ? nice : 0;
}

}  // namespace

void lower_this_threads_priority() {
  const pid_t thread = gettid();
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(thread), niceness_of(getpid()) + kStepsBelow);
}

int this_threads_priority_below() { return niceness_of(gettid()) - niceness_of(getpid()); }

}  // namespace platform
