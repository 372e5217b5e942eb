// What the file layer does the same way on every system, on top of the
// system's own operations.
#include "platform/fs.hpp"

namespace platform {

std::optional<std::vector<std::string>> list_folder(std::string_view folder) {
  auto opened = Folder::open(folder);
  if (!opened) return std::nullopt;
  return opened->entries();
}

std::optional<std::string> read_file(std::string_view path) {
  auto file = ReadFile::open(path);
  if (!file) return std::nullopt;
  const auto size = file->size();
  if (!size) return std::nullopt;  // a folder or a device, not a file
  std::string content;
  // The size is only a hint; the loop reads until the file really ends.
  if (*size < (std::uint64_t{1} << 31)) content.reserve(static_cast<std::size_t>(*size));
  std::uint8_t buffer[1 << 16];
  std::uint64_t offset = 0;
  for (;;) {
    const std::size_t n = file->read_at(offset, buffer);
    if (n == 0) break;
    content.append(reinterpret_cast<const char*>(buffer), n);
    offset += n;
  }
  return content;
}

}  // namespace platform
