// What the file layer does the same way on every system, on top of the
// system's own operations.
#include "platform/fs.hpp"

#include <filesystem>
#include <system_error>

#include "platform/path_text.hpp"

namespace platform {

std::optional<std::vector<std::string>> list_folder(std::string_view folder) {
  auto opened = Folder::open(folder);
  if (!opened) return std::nullopt;
  return opened->entries();
}

std::optional<std::string> read_file(std::string_view path, std::uint64_t largest) {
  auto file = ReadFile::open(path);
  if (!file) return std::nullopt;
  // Never more than the file held when it was opened: a file that grows
  // while it is read cannot make the program read without end.
  const std::uint64_t size = file->size();
  if (size > largest) return std::nullopt;
  std::string content(static_cast<std::size_t>(size), '\0');
  const std::size_t n =
      file->read_at(0, {reinterpret_cast<std::uint8_t*>(content.data()), content.size()});
  content.resize(n);
  return content;
}

std::optional<Room> room_for(std::string_view path) {
  auto native = native_path(path);
  for (;;) {
    std::error_code error;
    if (std::filesystem::is_directory(native, error)) {
      return room_in(path_text_from_native(native));
    }
    if (!native.has_relative_path()) return std::nullopt;
    native = native.parent_path();
  }
}

void Folder::announce(std::string_view name) const {
  if (auto file = open_file(name)) file->announce(0, file->size());
}

}  // namespace platform
