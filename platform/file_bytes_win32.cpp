#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/file_bytes.hpp"
#include "platform/wide_text.hpp"

namespace platform {

std::optional<FileBytes> FileBytes::open(std::string_view path) {
  // A folder cannot be opened without FILE_FLAG_BACKUP_SEMANTICS, so it fails
  // here as it should.
  HANDLE file = ::CreateFileW(system_path(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  FileBytes bytes;
  LARGE_INTEGER size{};
  // Only a file on a disk has an end to read to; a pipe would wait for a
  // writer.
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileSizeEx(file, &size) ||
      static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX) {
    ::CloseHandle(file);
    return std::nullopt;
  }
  const auto length = static_cast<std::size_t>(size.QuadPart);
  if (length > 0) {
    if (HANDLE mapping = ::CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr)) {
      // The view keeps the file and the mapping alive by itself.
      const void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      ::CloseHandle(mapping);
      if (view != nullptr) {
        ::CloseHandle(file);
        bytes.mapped_ = static_cast<const std::uint8_t*>(view);
        bytes.mapped_size_ = length;
        return bytes;
      }
    }
  }
  // A file that cannot be mapped is read, never past the size it had when it
  // was opened, and only up to a size that memory can take.
  if (length > kLargestRead) {
    ::CloseHandle(file);
    return std::nullopt;
  }
  bytes.buffer_.resize(length);
  std::size_t done = 0;
  while (done < length) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 30));
    if (!::ReadFile(file, bytes.buffer_.data() + done, chunk, &n, nullptr)) {
      ::CloseHandle(file);
      return std::nullopt;
    }
    if (n == 0) break;
    done += n;
  }
  bytes.buffer_.resize(done);
  ::CloseHandle(file);
  return bytes;
}

void FileBytes::release() {
  if (mapped_ != nullptr) ::UnmapViewOfFile(mapped_);
  mapped_ = nullptr;
  mapped_size_ = 0;
}

namespace {

std::string why_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return "there is no such file";
    case ERROR_ACCESS_DENIED:
      return "permission denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "another program holds it";
    default:
      return "Windows error " + std::to_string(error);
  }
}

}  // namespace

std::string why_not_opened(std::string_view path) {
  const std::wstring system = system_path(path);
  const DWORD attributes = ::GetFileAttributesW(system.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return why_of(::GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "it is a folder";
  HANDLE file = ::CreateFileW(system.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return why_of(::GetLastError());
  const DWORD type = ::GetFileType(file);
  ::CloseHandle(file);
  if (type != FILE_TYPE_DISK) return "it is not a file on a disk (a pipe or a device)";
  return "it could not be read";
}

}  // namespace platform
