#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace platform::testing {

// A fresh Wine prefix for one test, so "C:" is an empty folder of its own;
// the program's path text ("C:\Pics\a.jpg") names files inside it.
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
  // permission bits): immutable where the file system allows it. False when it
  // cannot be done here; the test then has nothing to show.
  bool make_unwritable(const std::string& path) const;

  // Every file and folder below drive C: as path → content ("<folder>" for
  // folders), to compare the whole disk before and after a run.
  std::map<std::string, std::string> snapshot() const;

 private:
  std::filesystem::path prefix_;
};

}  // namespace platform::testing
