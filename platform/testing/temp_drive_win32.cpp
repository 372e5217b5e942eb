/*
 * Lets a test use the real drive C: by noting the names at its top when the test begins. Whatever
 * top entry is not in that note counts as added: snapshot() lists it and the destructor deletes it
 * with all below it. What happens inside a top folder that was there before is neither listed nor
 * undone.
 */
#include <windows.h>

#include <fstream>
#include <sstream>

#include "platform/testing/temp_drive.hpp"

namespace platform::testing {
namespace fs = std::filesystem;

namespace {

const fs::path kRoot = L"C:\\";

// The name as UTF-8 bytes, so that the constructor, the destructor and snapshot() compare the same
// form.
std::string top_name(const fs::path& entry) {
  const auto text = entry.filename().u8string();
  return std::string(text.begin(), text.end());
}

fs::path u8(const std::string& path) { return fs::u8path(path); }

}  // namespace

TempDrive::TempDrive() {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(kRoot, ignored)) {
    there_before_.insert(top_name(entry.path()));
  }
}

TempDrive::~TempDrive() {
  // Closed first, since these handles do not share deletion and their files could not be removed.
  for (void* handle : held_open_) ::CloseHandle(handle);
  std::error_code ignored;
  // Collected before anything is deleted, so that the listing of the drive's top is not changed
  // while it is walked.
  std::vector<fs::path> added;
  for (const auto& entry : fs::directory_iterator(kRoot, ignored)) {
    if (there_before_.count(top_name(entry.path())) == 0) added.push_back(entry.path());
  }
  for (const auto& path : added) {
    // A read-only attribute stops deletion on Windows.
    for (auto it = fs::recursive_directory_iterator(path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(path, ignored);
  }
}

fs::path TempDrive::native(const std::string& path) const { return kRoot / u8(path); }

void TempDrive::write(const std::string& path, const std::string& content) const {
  const fs::path target = native(path);
  fs::create_directories(target.parent_path());
  std::ofstream(target, std::ios::binary) << content;
}

void TempDrive::make_folder(const std::string& path) const { fs::create_directories(native(path)); }

void TempDrive::make_read_only(const std::string& path) const {
  ::SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_READONLY);
}

bool TempDrive::make_unwritable(const std::string& path) const {
  std::error_code error;
  bool held = false;
  for (const auto& entry : fs::directory_iterator(native(path), error)) {
    if (!entry.is_regular_file()) continue;
    // Sharing only reading makes an open for writing or deletion fail, and a rename with it, while
    // the handle lives.
    HANDLE file = ::CreateFileW(entry.path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Files held so far stay in held_open_ until the destructor closes them.
    if (file == INVALID_HANDLE_VALUE) return false;
    held_open_.push_back(file);
    held = true;
  }
  // False for a folder with no regular files directly in it, and for one that could not be listed.
  return held && !error;
}

std::map<std::string, std::string> TempDrive::snapshot() const {
  std::map<std::string, std::string> files;
  std::error_code ignored;
  for (const auto& top : fs::directory_iterator(kRoot, ignored)) {
    // With "Windows" noted and "Pics" new, the result has "Pics" and "Pics/a.jpg" but nothing of
    // "Windows".
    if (there_before_.count(top_name(top.path())) != 0) continue;
    auto record = [&](const fs::path& path) {
      const auto relative = fs::relative(path, kRoot).generic_u8string();
      const std::string name(relative.begin(), relative.end());
      if (fs::is_directory(path)) {
        files[name] = "<folder>";
        return;
      }
      std::ifstream in(path, std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      files[name] = content.str();
    };
    // The recursive walk below leaves out the folder it starts from, so the top entry is recorded
    // on its own.
    record(top.path());
    if (!top.is_directory()) continue;
    for (const auto& entry : fs::recursive_directory_iterator(top.path())) record(entry.path());
  }
  return files;
}

}  // namespace platform::testing
