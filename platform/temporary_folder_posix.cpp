/*
 * Makes a folder under TMPDIR, or /tmp without it, and works on it by path. Files are written in
 * full or unlinked again, and the names of the whole ones gather in written_, which removal goes
 * through before it takes the folder. An empty path_ marks an object that has no folder: removal
 * then does nothing and writing fails.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/fault_injection.hpp"
#include "platform/temporary_folder.hpp"

namespace platform {

std::optional<TemporaryFolder> TemporaryFolder::create() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
  if (!pattern.ends_with('/')) pattern += '/';
  pattern += "vantrel-fit-XXXXXX";
  // mkdtemp makes the folder readable by its owner only.
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return TemporaryFolder(std::move(pattern));
}

void TemporaryFolder::remove() {
  if (path_.empty()) return;
  // Only recorded files are unlinked. Anything else in the folder makes the rmdir fail, and the
  // folder stays.
  for (const std::string& name : written_) ::unlink((path_ + '/' + name).c_str());
  ::rmdir(path_.c_str());
  path_.clear();
  written_.clear();
}

bool TemporaryFolder::write(std::string_view name, std::span<const std::uint8_t> bytes) {
  if (path_.empty() || name.empty() || name.find('/') != std::string_view::npos || name == "." ||
      name == "..") {
    return false;
  }
  const std::string file = path_ + '/' + std::string(name);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool whole = true;
  std::size_t done = 0;
  // A write may take fewer bytes than asked, so done moves on by what was taken; an interrupted
  // call is simply made again.
  while (whole && done < bytes.size()) {
    if (faults::fails(faults::Step::write)) {
      whole = false;
      break;
    }
    const ::ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      whole = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (faults::fails(faults::Step::close)) whole = false;
  // An error may show only at the close, so it too makes the file count as not whole.
  if (::close(fd) != 0) whole = false;
  if (!whole) {
    ::unlink(file.c_str());
    return false;
  }
  written_.emplace_back(name);
  return true;
}

}  // namespace platform
