#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform::testing {

// Drive C: for one test; the program's path text ("C:\Pics\a.jpg") names
// files on it. On Linux it is a fresh Wine prefix, so "C:" is an empty folder
// of its own. On Windows it is the real drive: what was there before the test
// is left alone and kept out of the snapshot, and whatever the test or the
// program adds is removed afterwards, so tests that use it run one at a time.
class TempDrive {
 public:
  TempDrive();
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  // A file below drive C:, given by its path from the drive's root with "/".
  void write(const std::string& path, const std::string& content) const;
  void make_folder(const std::string& path) const;
  std::filesystem::path native(const std::string& path) const;

  // Makes a folder refuse new files and changes, also to root (which ignores
  // permission bits): immutable where the file system allows it. On Windows the
  // files in it are held open for reading only until the drive goes, so none
  // of them can be replaced; an empty folder cannot be held that way. False
  // when it cannot be done here; the test then has nothing to show.
  bool make_unwritable(const std::string& path) const;

  // Gives a file the system's read-only mark: no write permission on Linux,
  // the read-only attribute on Windows.
  void make_read_only(const std::string& path) const;

  // Every file and folder below drive C: as path → content ("<folder>" for
  // folders), to compare the whole disk before and after a run.
  std::map<std::string, std::string> snapshot() const;

 private:
#ifdef _WIN32
  std::set<std::string> there_before_;
  mutable std::vector<void*> held_open_;
#else
  std::filesystem::path prefix_;
#endif
};

}  // namespace platform::testing
