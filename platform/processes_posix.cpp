#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/processes.hpp"

namespace platform {

bool process_is_gone(unsigned long pid) {
  if (pid == 0 || pid > 0x7fffffffUL || static_cast<pid_t>(pid) == ::getpid()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace platform
