// Path text on Windows: the system's own paths, in UTF-8.
#include "platform/internal/path_text_parts.hpp"
#include "platform/path_text.hpp"

namespace platform {

namespace path_text_parts {
bool reaches_without_drive() { return true; }
}  // namespace path_text_parts

std::filesystem::path native_path(std::string_view text) {
  return std::filesystem::u8path(text.begin(), text.end());
}

std::string path_text_from_native(const std::filesystem::path& native) {
  const auto text = native.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace platform
