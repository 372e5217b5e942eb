// Copies that are whole or absent, on Windows.
#include <windows.h>

#include <algorithm>
#include <expected>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/copy_target.hpp"
#include "platform/fault_injection.hpp"
#include "platform/fs.hpp"
#include "platform/internal/fs_win32_parts.hpp"
#include "platform/internal/native_access_win32.hpp"
#include "platform/internal/seen_win32.hpp"
#include "platform/processes.hpp"
#include "platform/wide_text.hpp"

namespace platform {

struct CopyTarget::Native {
  explicit Native(std::wstring folder) : path(folder), exact_path(std::move(folder)) {}
  std::wstring path;
  // The same folder, named so that the names in it are looked up exactly as
  // written (see open); path itself where the system has no such name.
  std::wstring exact_path;
  // The names in the folder, by their letter-case-blind form, as they are
  // written on the disk: the folder's at open and the copies' since.
  std::unordered_map<std::wstring, std::wstring> names;
  // Whether the last source folder is this folder, and which one that was.
  std::wstring checked_source;
  bool source_is_here = false;
  // Each copy under its temporary name, the path it takes at finish, and the
  // name it takes.
  struct Waiting {
    std::wstring temp;
    std::wstring target;
    std::string name;
  };
  std::vector<Waiting> waiting;
};

namespace {

using namespace win32_parts;
using faults::Step;
using Kind = faults::Operation::Kind;
using Copied = CopyTarget::Copied;

Copied failure_of(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return Copied::no_room;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
      return Copied::refused;
    default:
      return Copied::failed;
  }
}

Copied injected_failure() { return failure_of(injected_error()); }

// Copies the whole file, as long as it was when it was opened, into the
// written one; a source that ends sooner is copied as far as it goes (and the
// copy then finds it changed). Why it failed, when it did.
Copied copy_contents(ReadFile& from, HANDLE to) {
  std::vector<std::uint8_t> buffer(
      static_cast<std::size_t>(std::min<std::uint64_t>(from.size(), std::uint64_t{1} << 20)));
  for (std::uint64_t done = 0; done < from.size();) {
    const std::size_t n =
        faults::fails(Step::read)
            ? 0
            : from.read_at(done, std::span(buffer).first(static_cast<std::size_t>(
                                     std::min<std::uint64_t>(buffer.size(), from.size() - done))));
    // Short of its end, a file that is still as it was could not be read.
    if (n == 0) return from.unchanged() ? Copied::unreadable : Copied::yes;
    if (!write_all(to, std::string_view(reinterpret_cast<const char*>(buffer.data()), n)))
      return failure_of(::GetLastError());
    done += n;
  }
  return Copied::yes;
}

bool is_own_temporary(std::wstring_view name) {
  const std::wstring start = widen(CopyTarget::kTemporaryStart);
  const std::wstring end = widen(CopyTarget::kTemporaryEnd);
  return name.size() > start.size() + end.size() && name.starts_with(start) && name.ends_with(end);
}

// A temporary file of the program's own that a run which is gone left: one
// of a run still at work (another run into the same folder) stays.
bool is_left_temporary(std::wstring_view name) {
  return is_own_temporary(name) &&
         process_is_gone(process_in_name(narrow(name), CopyTarget::kTemporaryStart));
}

// Letter case as the file system ignores it.
std::wstring case_blind(std::wstring name) {
  if (!name.empty()) ::CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  return name;
}

// Wine looks up a name that is not on the disk in exactly that letter case by
// reading the whole folder, so each new name made in a folder of n files costs
// n entries read, and a copy of n pictures into an empty folder n squared. Wine's
// own names of its Unix paths ("\\?\unix\home\...") are looked up exactly as
// written, at the cost of one system call. So under Wine the copy names the
// destination that way and matches letter case itself, from one listing of the
// folder. The answer is nothing on Windows, which has no such names.
std::optional<std::wstring> exact_name_of(const std::wstring& folder) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  static const auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_name == nullptr) return std::nullopt;
  char* found = unix_name(folder.c_str());
  if (found == nullptr) return std::nullopt;
  const std::string unix_path(found);
  ::HeapFree(::GetProcessHeap(), 0, found);
  // A Unix name with a backslash, or bytes that are no UTF-8, has no such form.
  const std::wstring wide = widen(unix_path);
  if (unix_path.empty() || unix_path.front() != '/' || unix_path.find('\\') != std::string::npos ||
      narrow(wide) != unix_path) {
    return std::nullopt;
  }
  std::wstring exact = L"\\\\?\\unix";
  for (const wchar_t c : wide) exact.push_back(c == L'/' ? L'\\' : c);
  if (!is_separator(exact.back())) exact.push_back(L'\\');
  // It must be the very folder, or it is of no use.
  const auto identity = identity_of(folder);
  if (!identity || identity != identity_of(exact)) return std::nullopt;
  return exact;
}

// The source held open without sharing it for writing while it is copied, so
// that no Windows program can change it meanwhile, when it is still the file
// that was seen; one that holds it open for writing now is changing it.
std::expected<ReadFile, Copied> open_held(const std::wstring& source, const FileSeen& seen) {
  HANDLE held = ::CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return std::unexpected(error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                                   error == ERROR_SHARING_VIOLATION ||
                                   error == ERROR_ACCESS_DENIED  // a folder of that name now
                               ? Copied::changed
                               : Copied::unreadable);
  }
  auto file = NativeAccess::regular(held);
  if (!file || file->seen() != seen) return std::unexpected(Copied::changed);
  return std::move(*file);
}

// Writes the file's bytes into the copy, flushes and closes it.
Copied write_flushed(ReadFile& file, HANDLE to, std::uint64_t record) {
  Copied why = copy_contents(file, to);
  if (why == Copied::yes) faults::did({Kind::write, record});
  if (why == Copied::yes) {
    if (faults::fails(Step::flush)) {
      why = injected_failure();
    } else if (!::FlushFileBuffers(to)) {
      why = failure_of(::GetLastError());
    }
  }
  if (why == Copied::yes) faults::did({Kind::flush_file, record});
  if (!close_written(to) && why == Copied::yes) why = failure_of(::GetLastError());
  // A program outside Windows' sharing rules (a Linux one, under Wine) may
  // still have written to it.
  if (why == Copied::yes && !file.unchanged()) why = Copied::changed;
  return why;
}

}  // namespace

std::optional<CopyTarget> CopyTarget::open(std::string_view folder) {
  const auto opened = Folder::open(folder);
  if (!opened) return std::nullopt;
  return open(*opened);
}

std::optional<CopyTarget> CopyTarget::open(const Folder& folder) {
  std::wstring path = NativeAccess::path(folder);
  const auto attributes = attributes_of(path);
  if (!attributes || !is_folder_attribute(*attributes)) return std::nullopt;
  CopyTarget target(NativePtr(new Native(with_separator(std::move(path)))));
  if (auto exact = exact_name_of(target.native_->path))
    target.native_->exact_path = std::move(*exact);
  // One listing gives both the temporary files that a run killed while it
  // copied left here, and the names that copies must match whatever their
  // letter case. Folders count too: a copy cannot take a folder's name.
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW((target.native_->path + L"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  bool listed = search == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND;
  if (search != INVALID_HANDLE_VALUE) {
    std::vector<std::pair<std::wstring, std::uint64_t>> stale;
    do {
      const std::wstring_view name(found.cFileName);
      if (name == L"." || name == L"..") continue;
      if (!is_folder_attribute(found.dwFileAttributes) && is_own_temporary(name)) {
        if (is_left_temporary(name)) {
          stale.emplace_back(target.native_->path + found.cFileName,
                             (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow);
        }
      } else {
        target.native_->names.try_emplace(case_blind(found.cFileName), found.cFileName);
      }
    } while (::FindNextFileW(search, &found));
    listed = ::GetLastError() == ERROR_NO_MORE_FILES;
    ::FindClose(search);
    for (const auto& [file, size] : stale) {
      if (remove_file(file)) faults::freed(size);
    }
  }
  // Without every name of the folder the copy cannot match letter case
  // itself, and leaves that to the system, however long it takes.
  if (!listed) target.native_->exact_path = target.native_->path;
  return target;
}

void CopyTarget::DeleteNative::operator()(Native* native) const noexcept { delete native; }

CopyTarget::Copied CopyTarget::copy_in(const Folder& from, std::string_view name,
                                       const FileSeen& seen, std::string_view as, const Folder*,
                                       std::string_view) {
  if (as.empty()) as = name;
  if (!is_entry_name(name) || !is_entry_name(as)) return Copied::failed;
  const std::wstring wide_name = widen(name);
  const std::wstring wide_as = widen(as);
  auto file = open_held(NativeAccess::path(from) + wide_name, seen);
  if (!file) return file.error();
  // A picture copied into its own folder is in place already. Whether the
  // source folder is this one is asked once, not for every picture.
  if (NativeAccess::path(from) != native_->checked_source) {
    const auto here = identity_of(native_->path);
    native_->source_is_here = here && here == identity_of(NativeAccess::path(from));
    native_->checked_source = NativeAccess::path(from);
  }
  if (native_->source_is_here && case_blind(wide_as) == case_blind(wide_name)) {
    ++named_;
    return Copied::yes;
  }

  // Replacing keeps one file per name whatever its letter case, so "A.JPG"
  // copied onto "a.jpg" replaces it and keeps the name "a.jpg", as the
  // folder's case-blind names demand.
  const std::wstring key = case_blind(wide_as);
  const auto [known, is_new] = native_->names.try_emplace(key, wide_as);
  const std::wstring target = native_->exact_path + known->second;

  // The copy is written from the file held open, under a temporary name, and
  // flushed before it can take the picture's name, so that a power cut cannot
  // leave a cut-short picture under that name. (CopyFileW would open the
  // source once more, and the copy again to flush it: under Wine each open
  // costs as much as the copy of a small picture.)
  std::wstring temp;
  HANDLE to = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && to == INVALID_HANDLE_VALUE; ++attempt) {
    temp = native_->exact_path + widen(kTemporaryStart) + std::to_wstring(this_process()) + L"-" +
           std::to_wstring(next_temporary_++) + widen(kTemporaryEnd);
    to = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (to == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (to == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (is_new) native_->names.erase(key);
    return failure_of(error);
  }
  const std::string folder = faults::recording() ? faults::folder_key(narrow(native_->path)) : "";
  const std::uint64_t record = faults::recording() ? faults::made_file() : 0;
  faults::did({Kind::link, record, folder, narrow(temp.substr(native_->exact_path.size()))});
  const Copied why = write_flushed(*file, to, record);
  if (why != Copied::yes) {
    if (remove_file(temp)) {
      faults::did({Kind::unlink, 0, folder, narrow(temp.substr(native_->exact_path.size()))});
    }
    if (is_new) native_->names.erase(key);
    return why;
  }
  native_->waiting.push_back({std::move(temp), target, std::string(as)});
  return Copied::yes;
}

void CopyTarget::remove_waiting() {
  const std::string folder = faults::recording() ? faults::folder_key(narrow(native_->path)) : "";
  for (const auto& copy : native_->waiting) {
    if (remove_file(copy.temp)) {
      faults::did({Kind::unlink, 0, folder, narrow(copy.temp.substr(native_->exact_path.size()))});
    }
  }
  native_->waiting.clear();
}

// Each copy was flushed before it was written; moved with write-through, each
// name is on the disk when the move returns.
CopyTarget::Finished CopyTarget::finish(bool) {
  const std::string folder = faults::recording() ? faults::folder_key(narrow(native_->path)) : "";
  Finished finished;
  std::size_t done = 0;
  for (; done < native_->waiting.size(); ++done) {
    const Native::Waiting& copy = native_->waiting[done];
    if (faults::fails(Step::rename)) {
      finished.copied = injected_failure();
    } else if (!::MoveFileExW(copy.temp.c_str(), copy.target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      const DWORD error = ::GetLastError();
      finished.copied = error == ERROR_INVALID_NAME || error == ERROR_FILENAME_EXCED_RANGE
                            ? Copied::name_refused
                            : failure_of(error);
    } else {
      const std::string temp = narrow(copy.temp.substr(native_->exact_path.size()));
      faults::did(
          {Kind::rename, 0, folder, temp, narrow(copy.target.substr(native_->exact_path.size()))});
      faults::did({Kind::flush_folder, 0, folder});
      ++named_;
      continue;
    }
    finished.name = copy.name;
    break;
  }
  native_->waiting.erase(native_->waiting.begin(),
                         native_->waiting.begin() + static_cast<std::ptrdiff_t>(done));
  remove_waiting();
  return finished;
}

}  // namespace platform
