#pragma once

namespace platform::testing {

// Makes the system refuse this process its queue for many reads at once
// (io_uring), for good, as a sandbox may: call it in a child process. False
// where it cannot be done.
bool forbid_system_queue();

}  // namespace platform::testing
