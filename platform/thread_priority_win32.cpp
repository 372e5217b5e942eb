/*
 * Sets and reads the calling thread's priority relative to its process.
 */
#include <windows.h>

#include "platform/thread_priority.hpp"

namespace platform {

void lower_this_threads_priority() {
  (void)SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

int this_threads_priority_below() {
  const int priority = GetThreadPriority(GetCurrentThread());
  // Below normal is -1, so 0 - (-1) gives 1; a failed read gives 0.
  return priority == THREAD_PRIORITY_ERROR_RETURN || priority >= THREAD_PRIORITY_NORMAL
             ? 0
             : THREAD_PRIORITY_NORMAL - priority;
}

}  // namespace platform
