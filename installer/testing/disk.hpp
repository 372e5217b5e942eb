#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace installer::testing {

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

  // Every file and folder below drive C: as path → content ("<folder>" for
  // folders), to compare the whole disk before and after a run.
  std::map<std::string, std::string> snapshot() const;

 private:
  std::filesystem::path prefix_;
};

// Smallest whole headers of each format, followed by a few bytes of pixels.
std::string gif_picture(std::uint16_t width, std::uint16_t height);
std::string bmp_picture(std::int32_t width, std::int32_t height);
std::string png_picture(std::uint32_t width, std::uint32_t height);
std::string jpeg_picture(std::uint16_t width, std::uint16_t height);

}  // namespace installer::testing
