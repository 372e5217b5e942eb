/*
 * Tells whether a process still runs by sending signal 0, which checks the target but delivers
 * nothing.
 */
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/processes.hpp"

namespace platform {

unsigned long this_process() { return static_cast<unsigned long>(::getpid()); }

bool process_is_gone(unsigned long pid) {
  // Zero or a negative pid_t would make kill address process groups.
  if (pid == 0 || pid > 0x7fffffffUL || pid == this_process()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace platform
