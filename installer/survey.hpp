#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// The largest picture the game shows; the two limits apply separately.
inline constexpr std::uint32_t kMaxPictureWidth = 1600;
inline constexpr std::uint32_t kMaxPictureHeight = 1200;

struct SurveyResult {
  // Accepted pictures' paths (the folder's text, then the entry's name), in
  // the order the folder listing gave them.
  std::vector<std::string> goodfiles;
  std::uint64_t total_bytes = 0;
  // Where the entry's name starts in each path, so that the copy reaches the
  // picture the way the survey did, by its name inside the folder, whatever
  // characters the name holds.
  std::size_t name_start = 0;

  std::string_view name_of(const std::string& path) const {
    return std::string_view(path).substr(name_start);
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
