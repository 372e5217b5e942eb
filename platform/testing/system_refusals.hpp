#pragma once

namespace platform::testing {

// Each makes the system refuse this process something for good, as a sandbox
// or another file system may: call them in a child process. False where it
// cannot be done.

// The queue for many reads at once (io_uring), as on a kernel without one.
bool forbid_system_queue();

// Files without a name (O_TMPFILE), as on a file system without them.
bool forbid_unnamed_files();

}  // namespace platform::testing
