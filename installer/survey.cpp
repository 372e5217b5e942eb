#include "installer/survey.hpp"

#include <algorithm>
#include <cstdio>

#include "imaging/picture_layer.hpp"
#include "installer/file_source.hpp"
#include "platform/fs.hpp"
#include "platform/path_text.hpp"

namespace installer {
namespace {

// Compares the extension, from the last "." on, in lower case, without making
// a lower-case copy of every name in the folder.
bool is_allowed(std::string_view name, std::span<const std::string> allowed_extensions) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    return std::ranges::find(allowed_extensions, std::string()) != allowed_extensions.end();
  }
  const std::string_view extension = name.substr(dot);
  return std::ranges::any_of(allowed_extensions, [&](const std::string& allowed) {
    return std::ranges::equal(extension, allowed, [](char a, char b) {
      return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
  });
}

}  // namespace

SurveyResult survey(std::string_view folder, std::span<const std::string> allowed_extensions) {
  SurveyResult result;
  const auto opened = platform::Folder::open(folder);
  if (!opened) return result;
  const auto names = opened->entries();
  if (!names) return result;
  result.name_start = platform::join(folder, "").size();
  const imaging::Registry& layer = imaging::picture_layer();
  for (const std::string& name : *names) {
    if (!is_allowed(name, allowed_extensions)) continue;
    auto file = opened->open_file(name);
    if (!file) continue;
    FileSource source(*file);
    const auto picture = layer.identify(source);
    if (!picture) continue;
    if (picture->header.width > kMaxPictureWidth || picture->header.height > kMaxPictureHeight) {
      result.largefiles.push_back({name, picture->driver->name, picture->header.width,
                                   picture->header.height, result.goodfiles.size()});
      continue;
    }
    result.goodfiles.push_back(platform::join(folder, name));
    result.total_bytes += file->size();
  }
  return result;
}

std::string survey_report(const SurveyResult& result) {
  // Integer tenths, so that the rounding is exactly half up at every size.
  const std::uint64_t tenths = (result.total_bytes + 50'000) / 100'000;
  char text[128];
  std::snprintf(text, sizeof text, "Found %zu useful files totalling about %llu.%llu MB",
                result.goodfiles.size(), static_cast<unsigned long long>(tenths / 10),
                static_cast<unsigned long long>(tenths % 10));
  return text;
}

}  // namespace installer
