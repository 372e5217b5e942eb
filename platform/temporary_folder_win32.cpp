#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/fault_injection.hpp"
#include "platform/temporary_folder.hpp"
#include "platform/wide_text.hpp"

namespace platform {

std::optional<TemporaryFolder> TemporaryFolder::create() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) return std::nullopt;
  // A name no other process of the program takes: the process id, a clock
  // reading and a count, tried until one is free.
  const unsigned long long start = ::GetTickCount64();
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::wstring folder = std::wstring(base, length) + L"vantrel-fit-" +
                                std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                std::to_wstring(start) + L"-" + std::to_wstring(attempt);
    if (::CreateDirectoryW(folder.c_str(), nullptr)) return TemporaryFolder(narrow(folder));
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

void TemporaryFolder::remove() {
  if (path_.empty()) return;
  const std::wstring folder = widen(path_);
  for (const std::string& name : written_) ::DeleteFileW((folder + L"\\" + widen(name)).c_str());
  ::RemoveDirectoryW(folder.c_str());
  path_.clear();
  written_.clear();
}

bool TemporaryFolder::write(std::string_view name, std::span<const std::uint8_t> bytes) {
  if (path_.empty() || name.empty() || name.find_first_of("/\\:") != std::string_view::npos ||
      name == "." || name == "..") {
    return false;
  }
  const std::wstring file = widen(path_) + L"\\" + widen(name);
  const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool whole = true;
  std::size_t done = 0;
  while (whole && done < bytes.size()) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30));
    DWORD written = 0;
    if (faults::fails(faults::Step::write) ||
        !::WriteFile(handle, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      whole = false;
      break;
    }
    done += written;
  }
  if (faults::fails(faults::Step::close)) whole = false;
  if (!::CloseHandle(handle)) whole = false;
  if (!whole) {
    ::DeleteFileW(file.c_str());
    return false;
  }
  written_.emplace_back(name);
  return true;
}

}  // namespace platform
