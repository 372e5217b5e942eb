/*
 * Gives a test a folder of its own as drive C: and points WINEPREFIX at the folder around it.
 * Paths handed to the methods are placed below drive_c by native(), and the snapshot names entries
 * relative to the same root. Tests may lock folders by permission bits or by the immutable flag,
 * so the destructor undoes both before it deletes the tree.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/testing/temp_drive.hpp"

namespace platform::testing {
namespace fs = std::filesystem;

TempDrive::TempDrive() {
  std::string templ = (fs::temp_directory_path() / "vantrel-drive-XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  prefix_ = templ;
  // Wine takes drive_c inside the prefix as drive C:, so it is made before the variable names the
  // prefix.
  fs::create_directories(prefix_ / "drive_c");
  ::setenv("WINEPREFIX", prefix_.c_str(), 1);
}

namespace {

bool set_immutable(const fs::path& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    // Only this one bit changes; the flags just read are written back with it, so the others stay
    // as they were.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

}  // namespace

bool TempDrive::make_unwritable(const std::string& path) const {
  const fs::path target = native(path);
  // For an ordinary user, taking the write bits away is enough: 0755 becomes 0555.
  if (::geteuid() != 0) {
    std::error_code error;
    fs::permissions(target,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, error);
    return !error;
  }
  return set_immutable(target, true);
}

void TempDrive::make_read_only(const std::string& path) const {
  // This sets the whole mode and does not just take bits away, so execute bits go too. A failure
  // throws.
  fs::permissions(native(path), fs::perms(0444));
}

TempDrive::~TempDrive() {
  std::error_code ignored;
  // The immutable flag has to go first: while it is set, neither the permissions can be changed
  // nor the entries deleted.
  if (::geteuid() == 0) {
    for (auto it = fs::recursive_directory_iterator(prefix_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored)) set_immutable(it->path(), false);
    }
  }
  // Tests may leave folders without write or search permission behind.
  for (auto it = fs::recursive_directory_iterator(prefix_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator enters a folder only when it moves on, so the folder gets its permissions back
    // just before it is opened.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(prefix_, ignored);
}

// The path must be relative: joining one that starts with "/" would drop the prefix and name a
// place outside the drive.
fs::path TempDrive::native(const std::string& path) const { return prefix_ / "drive_c" / path; }

void TempDrive::write(const std::string& path, const std::string& content) const {
  const fs::path target = native(path);
  fs::create_directories(target.parent_path());
  // An existing file is emptied first, so its content is replaced.
  std::ofstream(target, std::ios::binary) << content;
}

void TempDrive::make_folder(const std::string& path) const { fs::create_directories(native(path)); }

std::map<std::string, std::string> TempDrive::snapshot() const {
  std::map<std::string, std::string> files;
  const fs::path root = prefix_ / "drive_c";
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).generic_string();
    // Links and special files are named, not followed or read: reading a
    // FIFO would wait for ever.
    const auto status = entry.symlink_status();
    // The link test comes first, so a changed target shows as a changed entry even if both targets
    // hold the same content.
    if (fs::is_symlink(status)) {
      files[name] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
    } else if (fs::is_directory(status)) {
      files[name] = "<folder>";
    } else if (!fs::is_regular_file(status)) {
      files[name] = "<special>";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      // An empty file gives an empty string, which differs from the marks used for folders, links
      // and special files.
      files[name] = content.str();
    }
  }
  return files;
}

}  // namespace platform::testing
