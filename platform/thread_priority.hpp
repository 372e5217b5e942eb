#pragma once

namespace platform {

// Lowers the calling thread's priority below the process's other threads, so
// that work done on it leaves the thread that answers the desktop (the
// windows, a screen reader's questions) its share of a busy machine. Where
// the system refuses, the thread goes on as it was.
void lower_this_threads_priority();

// How far below the process's own the calling thread runs: 0 where it runs
// at the process's priority, more the lower it runs.
int this_threads_priority_below();

}  // namespace platform
