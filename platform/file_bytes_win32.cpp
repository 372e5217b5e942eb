#include <windows.h>

#include <utility>

#include "platform/file_bytes.hpp"
#include "platform/wide_text.hpp"

namespace platform {

std::optional<FileBytes> FileBytes::open(std::string_view path) {
  // A folder cannot be opened without FILE_FLAG_BACKUP_SEMANTICS, so it fails
  // here as it should.
  HANDLE file = ::CreateFileW(widen(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  FileBytes bytes;
  LARGE_INTEGER size{};
  if (::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
      static_cast<unsigned long long>(size.QuadPart) <= SIZE_MAX) {
    if (HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
      // The view keeps the file and the mapping alive by itself.
      const void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      ::CloseHandle(mapping);
      if (view != nullptr) {
        ::CloseHandle(file);
        bytes.mapped_ = static_cast<const std::uint8_t*>(view);
        bytes.mapped_size_ = static_cast<std::size_t>(size.QuadPart);
        return bytes;
      }
    }
  }
  std::uint8_t chunk[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(file, chunk, sizeof chunk, &n, nullptr)) {
      ::CloseHandle(file);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.buffer_.insert(bytes.buffer_.end(), chunk, chunk + n);
  }
  ::CloseHandle(file);
  return bytes;
}

void FileBytes::release() {
  if (mapped_ != nullptr) ::UnmapViewOfFile(mapped_);
  mapped_ = nullptr;
  mapped_size_ = 0;
}

}  // namespace platform
