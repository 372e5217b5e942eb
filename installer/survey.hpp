#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// The largest picture the game shows; the two limits apply separately.
inline constexpr std::uint32_t kMaxPictureWidth = 1600;
inline constexpr std::uint32_t kMaxPictureHeight = 1200;

// How many entries ahead of the one being examined the survey asks the system
// to open and read, so that a cold disk serves many requests at once. On a
// cold folder of 10,000 pictures, medians of eight runs: 32 files 0.48 s, 64
// 0.42 s, 128 0.38 s, 256 0.35 s. It holds at most 1 MiB of first bytes, and
// never more than a quarter of the files the process may open.
inline constexpr std::size_t kSurveyWindow = 256;

// A picture that the survey passed over only for its size.
struct LargePicture {
  std::string name;         // the entry's name in the folder
  std::string_view format;  // its format driver's name, such as "JPEG"
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // How many accepted pictures come before it in the listing, so that a
  // fitted copy of it takes its place among them.
  std::size_t position = 0;
};

struct SurveyResult {
  // Accepted pictures' paths (the folder's text, then the entry's name), in
  // the order the folder listing gave them.
  std::vector<std::string> goodfiles;
  std::uint64_t total_bytes = 0;
  // Where the entry's name starts in each path, so that the copy reaches the
  // picture the way the survey did, by its name inside the folder, whatever
  // characters the name holds.
  std::size_t name_start = 0;

  // Entries that are pictures in every respect but their size, in listing
  // order.
  std::vector<LargePicture> largefiles;

  // Set once fitted copies join goodfiles: which entries they are, and the
  // folder that holds them (where each one's name starts in its path).
  std::vector<bool> fitted;
  std::string fitted_folder;
  std::size_t fitted_name_start = 0;

  bool is_fitted(std::size_t i) const { return i < fitted.size() && fitted[i]; }
  // The name of the i-th accepted picture inside its folder.
  std::string_view name_of(std::size_t i) const {
    return std::string_view(goodfiles[i]).substr(is_fitted(i) ? fitted_name_start : name_start);
  }
};

// Examines the files directly inside folder whose extensions are allowed and
// keeps those that are pictures within the size limits. Reads only headers,
// never pixel data. A folder that cannot be listed holds no pictures.
SurveyResult survey(std::string_view folder, std::span<const std::string> allowed_extensions);

// "Found %d useful files totalling about %.1f MB", with megabytes of 1,000,000
// bytes rounded half up to tenths.
std::string survey_report(const SurveyResult& result);

}  // namespace installer
