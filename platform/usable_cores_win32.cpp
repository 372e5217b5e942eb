#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>

#include "platform/usable_cores.hpp"

namespace platform {

unsigned usable_cores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  unsigned cores = 0;
  // The processors of the process's group that it may run on (a process runs
  // in one group of at most 64 unless it asks for more).
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0)
    cores = static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
  if (cores == 0) cores = std::thread::hardware_concurrency();
  return std::max(1u, cores);
}

}  // namespace platform
