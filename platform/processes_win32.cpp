#include <windows.h>

#include "platform/processes.hpp"

namespace platform {

unsigned long this_process() { return ::GetCurrentProcessId(); }

bool process_is_gone(unsigned long pid) {
  if (pid == 0 || pid == this_process()) return false;
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  // Only a number that names no process at all is a process that is gone.
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD status = 0;
  const bool ended = ::GetExitCodeProcess(process, &status) && status != STILL_ACTIVE;
  ::CloseHandle(process);
  return ended;
}

}  // namespace platform
