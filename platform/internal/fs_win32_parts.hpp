#pragma once

// What the file layer's Windows files share: the copy's own file and the rest.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform::win32_parts {

inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool is_separator(wchar_t c);
// Whether a name names an entry of a folder itself: not one that leaves the
// folder ("..", a separator) or names a stream (":").
bool is_entry_name(std::string_view name);
std::optional<DWORD> attributes_of(const std::wstring& path);
bool is_folder_attribute(DWORD attributes);

// The file's identity on its volume: two names of one file (another letter
// case, "/" for "\", a second link) give the same identity.
struct FileIdentity {
  DWORD volume;
  DWORD index_high;
  DWORD index_low;
  bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identity_of(const std::wstring& path);

// The folder part of a path, with its last separator: "C:\a\b.txt" -> "C:\a\".
std::wstring folder_of(const std::wstring& path);
std::wstring with_separator(std::wstring folder);

// The error the system gives for the cause of an injected failure.
DWORD injected_error();
bool write_all(HANDLE file, std::string_view data);
// Closes a file the program wrote; a failed close counts as a failed write.
bool close_written(HANDLE file);
// Removes a file, read-only or not.
bool remove_file(const std::wstring& path);

}  // namespace platform::win32_parts
