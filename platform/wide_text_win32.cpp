#include <windows.h>

#include <algorithm>

#include "platform/wide_text.hpp"

namespace platform {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::wstring system_path(std::string_view path) {
  std::wstring wide = widen(path);
  if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) {
    // Taken as it is by the system, so a name joined to it with "/" (no name
    // holds one) is made a part of it here.
    std::ranges::replace(wide, L'/', L'\\');
    return wide;
  }
  if (wide.empty()) return wide;
  // The whole path's length is asked first: it may be longer than any buffer
  // a caller would guess.
  const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return wide;
  full.resize(length);
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 2 && full[1] == L':') return L"\\\\?\\" + full;
  return wide;
}

std::size_t root_length(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    // The server and the share are the root's.
    std::size_t at = 8;
    for (int part = 0; part < 2 && at != std::wstring_view::npos; ++part) {
      at = path.find(L'\\', at);
      if (at != std::wstring_view::npos) ++at;
    }
    return at == std::wstring_view::npos ? path.size() : at;
  }
  if (path.starts_with(L"\\\\?\\") && path.size() >= 7 && path[5] == L':') return 7;
  return 0;
}

}  // namespace platform
