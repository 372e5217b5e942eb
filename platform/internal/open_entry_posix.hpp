#pragma once

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include <string_view>

#include "platform/fs.hpp"

namespace platform {

// Opening for reading never waits: a FIFO would block until a writer came,
// and a terminal must not become the program's own.
inline constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Whether a name from a folder's own listing names an entry of that folder
// itself: "." and "..", and a name with a separator in it, do not.
inline bool is_entry_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.size() <= NAME_MAX &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// What a look at a file shows of it, from its status.
inline FileSeen seen_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          std::int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec};
}

}  // namespace platform
