/*
 * Keeps a private folder on Windows, fills it with files and clears it away again. The candidate
 * places come from the process's temporary path, the user's registry settings and the local
 * profile. Each new folder is held by a handle that does not share deletion, and that handle is
 * what tells another run that the folder is in use. It therefore has to be closed before the
 * folder can be removed. Folders of dead runs are found by the process number in their names, then
 * probed for such a handle before they are emptied.
 */
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/fault_injection.hpp"
#include "platform/internal/fs_win32_parts.hpp"
#include "platform/internal/seen_win32.hpp"
#include "platform/processes.hpp"
#include "platform/temporary_folder.hpp"
#include "platform/wide_text.hpp"

namespace platform {
namespace {

using win32_parts::is_entry_name;
using win32_parts::kShareAll;
using win32_parts::with_separator;

TemporaryFolder::Failure failure_of(DWORD error) {
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL
             ? TemporaryFolder::Failure::no_room
             : TemporaryFolder::Failure::refused;
}

// Three characters are kept so that a drive's root stays whole: "C:\Temp\" becomes "C:\Temp", but
// "C:\" stays, since "C:" alone would mean the current folder of that drive.
std::wstring without_separator(std::wstring folder) {
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder;
}

// The folder held open so that it cannot be removed while this run needs it.
HANDLE hold(const std::wstring& folder) {
  // FILE_SHARE_DELETE is left out on purpose: while this handle is open, a request for DELETE
  // access, as remove_left makes, is refused. A folder can be opened this way only with
  // FILE_FLAG_BACKUP_SEMANTICS.
  HANDLE held = ::CreateFileW(folder.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  return held == INVALID_HANDLE_VALUE ? nullptr : held;
}

// Removes a folder a killed run left: its files, then the folder, which stays
// where anything else is in it. Only while nobody holds it.
void remove_left(const std::wstring& folder) {
  // Asking for DELETE access is the test: it fails while another run has the folder held. A
  // reparse point is opened itself, not what it leads to.
  HANDLE probe = ::CreateFileW(folder.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return;
  ::CloseHandle(probe);
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      // Subfolders, "." and ".." among them, and reparse points are passed over. A real one left
      // inside makes the folder's removal fail, so the folder stays.
      if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
        ::DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::vector<std::string> TemporaryFolder::places() {
  std::vector<std::string> found;
  wchar_t base[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
  // The call gives 0 on failure and the size it needs when the buffer is too short, so only a
  // length within MAX_PATH means that base was filled.
  if (length > 0 && length <= MAX_PATH)
    found.push_back(narrow(without_separator(std::wstring(base, length))));
  // The user's own, as the user's settings name it, where this process's TMP
  // or TEMP name another; then the one Windows makes in every profile.
  const auto add = [&](std::wstring folder) {
    const std::string own = narrow(without_separator(std::move(folder)));
    // A setting may name a folder that is not there, so only existing folders are added, and one
    // already in the list by the same text is not added twice.
    const auto attributes = win32_parts::attributes_of(widen(own));
    if (attributes && win32_parts::is_folder_attribute(*attributes) &&
        std::ranges::find(found, own) == found.end())
      found.push_back(own);
  };
  // (RRF_RT_REG_SZ takes an expandable value too, and expands it.)
  for (const wchar_t* name : {L"TEMP", L"TMP"}) {
    wchar_t set[MAX_PATH + 1];
    // The size is in bytes and is overwritten by the call, so it is set anew for each name. A
    // value too long for the buffer gives an error and is passed over.
    DWORD size = sizeof set;
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Environment", name, RRF_RT_REG_SZ, nullptr, set,
                       &size) == ERROR_SUCCESS)
      add(set);
  }
  wchar_t local[MAX_PATH + 1];
  const DWORD local_length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH + 1);
  // As with the temporary path, a length above MAX_PATH is the size needed and not a filled
  // buffer.
  if (local_length > 0 && local_length <= MAX_PATH)
    add(std::wstring(local, local_length) + L"\\Temp");
  return found;
}

std::expected<TemporaryFolder, TemporaryFolder::Failure> TemporaryFolder::create_in(
    const std::string& place) {
  const std::wstring base = with_separator(system_path(place));
  if (base.empty()) return std::unexpected(Failure::refused);
  // A name no other process of the program takes: the process id, a clock
  // reading and a count, tried until one is free.
  const unsigned long long start = ::GetTickCount64();
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    // Process 4242 at clock reading 51840000 tries kNameStart followed by "4242-51840000-0", then
    // "4242-51840000-1". The process number comes first because remove_left_behind_in reads it
    // from there.
    const std::wstring folder = base + widen(kNameStart) + std::to_wstring(this_process()) + L"-" +
                                std::to_wstring(start) + L"-" + std::to_wstring(attempt);
    if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
      const DWORD error = ::GetLastError();
      // Only a name already taken is worth another try; any other error would most likely meet the
      // next name too.
      if (error == ERROR_ALREADY_EXISTS) continue;
      return std::unexpected(failure_of(error));
    }
    HANDLE held = hold(folder);
    auto opened = Folder::open(narrow(folder));
    if (held == nullptr || !opened) {
      // The hold must go first, as it would refuse the removal of the folder.
      if (held != nullptr) ::CloseHandle(held);
      ::RemoveDirectoryW(folder.c_str());
      return std::unexpected(Failure::refused);
    }
    TemporaryFolder made(narrow(folder), std::make_shared<const Folder>(std::move(*opened)));
    // From here the object owns the handle, and its remove() closes it.
    made.hold_ = held;
    return made;
  }
  return std::unexpected(Failure::refused);
}

void TemporaryFolder::remove_left_behind_in(const std::string& place) {
  const std::wstring base = with_separator(system_path(place));
  if (base.empty()) return;
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW((base + widen(kNameStart) + L"*").c_str(), FindExInfoBasic,
                                     &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  // The folders are gathered first and removed after the search is closed, so that the listing
  // does not change while it is being read.
  std::vector<std::wstring> left;
  do {
    // In a do-while loop, continue goes to the condition, so the next entry is still fetched.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
    if (!process_is_gone(process_in_name(narrow(found.cFileName), kNameStart))) continue;
    left.push_back(base + found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  for (const std::wstring& folder : left) remove_left(folder);
}

void TemporaryFolder::remove() {
  if (path_.empty()) return;
  const std::wstring folder = widen(path_);
  for (const std::string& name : written_) ::DeleteFileW((folder + L"\\" + widen(name)).c_str());
  // The files can go while the folder is held, but the folder cannot, so the handle is closed
  // between the two steps.
  if (hold_ != nullptr) ::CloseHandle(hold_);
  hold_ = nullptr;
  ::RemoveDirectoryW(folder.c_str());
  path_.clear();
  folder_.reset();
  written_.clear();
}

std::expected<FileSeen, TemporaryFolder::Failure> TemporaryFolder::write(
    std::string_view name, std::span<const std::uint8_t> bytes) {
  if (path_.empty() || !is_entry_name(name)) return std::unexpected(Failure::refused);
  const std::wstring file = widen(path_) + L"\\" + widen(name);
  // A share mode of 0 keeps others from opening the file before it is whole. CREATE_NEW fails on a
  // name already there, and returns before the deletion below could reach that earlier file.
  const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::unexpected(failure_of(::GetLastError()));
  DWORD error = 0;
  std::size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    // WriteFile takes a 32-bit length, so large content goes in pieces of at most 1 GiB: 2.5 GiB
    // is written as 1, 1 and 0.5.
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30));
    DWORD written = 0;
    if (faults::fails(faults::Step::write)) {
      error = faults::cause() == faults::Cause::no_room ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
    } else if (!::WriteFile(handle, bytes.data() + done, chunk, &written, nullptr)) {
      error = ::GetLastError();
    } else if (written == 0) {
      // Success with no bytes taken counts as a full disk, so that the loop ends.
      error = ERROR_DISK_FULL;
    }
    done += written;
  }
  if (faults::fails(faults::Step::close) && error == 0) error = ERROR_WRITE_FAULT;
  // The handle is closed whatever went before, both to free it and because its share mode would
  // block the look and the deletion below. The first error is the one kept.
  if (!::CloseHandle(handle) && error == 0) error = ::GetLastError();
  // The file as a reader will see it, once it is closed.
  BY_HANDLE_FILE_INFORMATION info{};
  if (error == 0) {
    HANDLE look = ::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be looked at has no state to give back, so the write counts as failed and
    // the file is deleted.
    if (look == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(look, &info))
      error = ERROR_WRITE_FAULT;
    if (look != INVALID_HANDLE_VALUE) ::CloseHandle(look);
  }
  if (error != 0) {
    ::DeleteFileW(file.c_str());
    return std::unexpected(failure_of(error));
  }
  faults::wrote(bytes.size());
  written_.emplace_back(name);
  return seen_of(info);
}

}  // namespace platform
