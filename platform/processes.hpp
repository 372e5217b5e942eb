#pragma once

#include <string_view>

namespace platform {

// The process number that a name of the program's own carries right after
// its start, as digits ended by "-" ("vantrel-fit-4711-Ab3dEf"); 0 for a name
// of no such form.
inline unsigned long process_in_name(std::string_view name, std::string_view start) {
  if (!name.starts_with(start)) return 0;
  name.remove_prefix(start.size());
  unsigned long pid = 0;
  std::size_t digits = 0;
  for (; digits < name.size() && name[digits] >= '0' && name[digits] <= '9'; ++digits) {
    if (digits == 9) return 0;
    pid = pid * 10 + static_cast<unsigned long>(name[digits] - '0');
  }
  if (digits == 0 || digits == name.size() || name[digits] != '-') return 0;
  return pid;
}

// This process's number, as names of the program's own carry it.
unsigned long this_process();

// Whether no process of that number runs: only then may what it left be
// removed. The program's own process is never gone; a process this one may
// not look at (another user's) is not either.
bool process_is_gone(unsigned long pid);

}  // namespace platform
