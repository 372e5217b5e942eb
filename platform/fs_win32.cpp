#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/fault_injection.hpp"
#include "platform/fs.hpp"
#include "platform/processes.hpp"
#include "platform/seen_win32.hpp"
#include "platform/wide_text.hpp"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool is_separator(wchar_t c) { return c == L'/' || c == L'\\'; }

std::optional<DWORD> attributes_of(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

bool is_folder_attribute(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// The file's identity on its volume: two names of one file (another letter
// case, "/" for "\", a second link) give the same identity.
struct FileIdentity {
  DWORD volume;
  DWORD index_high;
  DWORD index_low;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_of(const std::wstring& path) {
  HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!ok) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// The folder part of a path, with its last separator: "C:\a\b.txt" → "C:\a\".
std::wstring folder_of(const std::wstring& path) {
  std::size_t end = path.size();
  while (end > 0 && !is_separator(path[end - 1])) --end;
  return path.substr(0, end);
}

std::wstring with_separator(std::wstring folder) {
  if (!folder.empty() && !is_separator(folder.back()) && folder.back() != L':') {
    folder.push_back(L'\\');
  }
  return folder;
}

using faults::Step;
using Kind = faults::Operation::Kind;
using Copied = CopyTarget::Copied;

// The error the system gives for the cause of an injected failure.
DWORD injected_error() {
  switch (faults::cause()) {
    case faults::Cause::no_room:
      return ERROR_DISK_FULL;
    case faults::Cause::refused:
      return ERROR_ACCESS_DENIED;
    case faults::Cause::broken:
      break;
  }
  return ERROR_WRITE_FAULT;
}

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

bool write_all(HANDLE file, std::string_view data) {
  while (!data.empty()) {
    if (faults::fails(Step::write)) {
      ::SetLastError(injected_error());
      return false;
    }
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, data.data(), chunk, &written, nullptr) || written == 0) return false;
    data.remove_prefix(written);
  }
  return true;
}

// Closes a file the program wrote; a failed close counts as a failed write.
bool close_written(HANDLE file) {
  const bool injected = faults::fails(Step::close);
  const bool closed = ::CloseHandle(file) != 0;
  if (injected) ::SetLastError(injected_error());
  return closed && !injected;
}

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

bool remove_file(const std::wstring& path) {
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return ::DeleteFileW(path.c_str()) != 0;
}

}  // namespace

bool exists(std::string_view path) { return attributes_of(widen(path)).has_value(); }

bool is_folder(std::string_view path) {
  const auto attributes = attributes_of(widen(path));
  return attributes && is_folder_attribute(*attributes);
}

std::optional<std::uint64_t> file_size(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  if (is_folder_attribute(data.dwFileAttributes)) return std::nullopt;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::optional<Room> room_in(std::string_view folder) {
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  if (!::GetDiskFreeSpaceExW(with_separator(widen(folder)).c_str(), &available, &total, nullptr)) {
    return std::nullopt;
  }
  Room room{available.QuadPart, total.QuadPart};
  // The cluster, which the drive gives files room in.
  DWORD sectors_per_cluster = 0;
  DWORD bytes_per_sector = 0;
  DWORD free_clusters = 0;
  DWORD clusters = 0;
  wchar_t volume[MAX_PATH + 1] = {};
  if (::GetVolumePathNameW(with_separator(widen(folder)).c_str(), volume, MAX_PATH + 1) &&
      ::GetDiskFreeSpaceW(volume, &sectors_per_cluster, &bytes_per_sector, &free_clusters,
                          &clusters) &&
      sectors_per_cluster * bytes_per_sector > 0) {
    room.block = std::uint64_t{sectors_per_cluster} * bytes_per_sector;
  }
  if (const auto limit = faults::room_limit()) room.available = std::min(room.available, *limit);
  return room;
}

namespace {

// Puts a new folder's entry in its parent on the disk: Windows has no flush
// of a whole file system that would take it along with the copies, and the
// game file may name the folder soon.
void made_folder(std::wstring folder) {
  while (!folder.empty() && is_separator(folder.back())) folder.pop_back();
  const std::wstring parent = folder_of(folder);
  const std::string key = faults::recording() ? faults::folder_key(narrow(parent)) : "";
  faults::did({Kind::make_folder, 0, key, narrow(folder.substr(parent.size()))});
  HANDLE handle = ::CreateFileW(parent.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  if (::FlushFileBuffers(handle)) faults::did({Kind::flush_folder, 0, key});
  ::CloseHandle(handle);
}

}  // namespace

bool create_folder(std::string_view path) {
  const std::wstring wide = widen(path);
  if (!::CreateDirectoryW(wide.c_str(), nullptr)) return false;
  made_folder(wide);
  return true;
}

CreateResult create_folders(std::string_view path) {
  const std::wstring wide = widen(path);
  std::size_t end = wide.size();
  while (end > 0 && is_separator(wide[end - 1])) --end;
  if (end == 0) return CreateResult::failed;
  // Every prefix that ends before a separator is one level; the drive ("C:")
  // and a server share's first parts are not folders to make and are skipped
  // by their failure, which the next level's success makes harmless.
  bool created = false;
  for (std::size_t i = 1; i <= end; ++i) {
    if (i != end && !is_separator(wide[i])) continue;
    if (i != end && is_separator(wide[i - 1])) continue;
    const std::wstring level = wide.substr(0, i);
    if (::CreateDirectoryW(level.c_str(), nullptr)) {
      created = true;
      made_folder(level);
    } else if (i == end) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED)
        return CreateResult::failed;
    }
  }
  const auto attributes = attributes_of(wide.substr(0, end));
  if (!attributes || !is_folder_attribute(*attributes)) return CreateResult::failed;
  return created ? CreateResult::created : CreateResult::already_there;
}

bool rewrite_file(std::string_view path, std::string_view content) {
  const std::wstring target = widen(path);
  const auto attributes = attributes_of(target);
  if (!attributes || is_folder_attribute(*attributes)) return false;
  // A read-only file is the user's word that it is not to change. Windows
  // refuses to replace one, and Wine running as root would not.
  if (*attributes & FILE_ATTRIBUTE_READONLY) return false;

  // The new content goes into a file of its own beside the old one and takes
  // its place in one step, so that a failure at any point leaves the old file
  // whole and a reader never sees half of the new one.
  std::wstring folder = folder_of(target);
  if (folder.empty()) folder = L".";
  wchar_t temp[MAX_PATH + 1] = {};
  if (::GetTempFileNameW(folder.c_str(), L"vtl", 0, temp) == 0) return false;
  const std::string key = faults::recording() ? faults::folder_key(narrow(folder)) : "";
  const std::string temp_name = narrow(std::wstring(temp).substr(folder_of(temp).size()));
  const std::uint64_t record = faults::recording() ? faults::made_file() : 0;
  faults::did({Kind::link, record, key, temp_name});
  HANDLE file = ::CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = file != INVALID_HANDLE_VALUE;
  if (ok) {
    ok = write_all(file, content);
    if (ok) faults::did({Kind::write, record});
    ok = ok && !faults::fails(Step::flush) && ::FlushFileBuffers(file) != 0;
    if (ok) faults::did({Kind::flush_file, record});
    ok = close_written(file) && ok;
  }
  // The attributes go over by hand and one replacing move puts the new file
  // in place. ReplaceFileW would also bring the old file's security, which
  // the new one inherits from the same folder anyway, but Wine's leaves a
  // file of its own behind in the drive's root when it fails.
  ok = ok && ::SetFileAttributesW(temp, *attributes & ~FILE_ATTRIBUTE_READONLY) != 0;
  ok = ok && !faults::fails(Step::rename) &&
       ::MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) {
    if (remove_file(temp)) faults::did({Kind::unlink, 0, key, temp_name});
    return false;
  }
  // Moved with write-through, the new name is on the disk when the move
  // returns.
  faults::did({Kind::rename, 0, key, temp_name, narrow(target.substr(folder_of(target).size()))});
  faults::did({Kind::flush_folder, 0, key});
  return true;
}

std::optional<ReadFile> ReadFile::regular(void* handle) {
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  // A pipe, a console or a device is no file with an end to read to.
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
      is_folder_attribute(info.dwFileAttributes)) {
    ::CloseHandle(handle);
    return std::nullopt;
  }
  return ReadFile(handle, seen_of(info));
}

bool ReadFile::unchanged() const {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(handle_, &info) && seen_of(info) == seen_;
}

std::optional<ReadFile> ReadFile::open(std::string_view path) {
  return regular(::CreateFileW(widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
}

ReadFile::ReadFile(ReadFile&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), seen_(other.seen_) {}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) ::CloseHandle(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    seen_ = other.seen_;
  }
  return *this;
}

ReadFile::~ReadFile() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
}

std::size_t ReadFile::read_at(std::uint64_t offset, std::span<std::uint8_t> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    // The offset travels with each read, so reads never depend on a file
    // position left by an earlier one.
    OVERLAPPED at{};
    const std::uint64_t position = offset + done;
    at.Offset = static_cast<DWORD>(position & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(into.size() - done, 1u << 30));
    DWORD n = 0;
    if (!::ReadFile(handle_, into.data() + done, chunk, &n, &at) || n == 0) break;
    done += n;
  }
  return done;
}

// Nothing is read ahead here: under Wine neither FILE_FLAG_SEQUENTIAL_SCAN
// nor overlapped reads of the files ahead made a cold folder measurably
// faster. A reader holds one file at a time and reads it when its turn comes.
std::optional<std::size_t> ReadFile::read_at_once(std::uint64_t offset,
                                                  std::span<std::uint8_t> into) {
  return read_at(offset, into);
}

void ReadFile::announce(std::uint64_t, std::uint64_t) {}

std::size_t files_open_ahead(std::size_t) { return 1; }

std::optional<Folder> Folder::open(std::string_view path) {
  std::wstring folder = widen(path);
  const auto attributes = attributes_of(folder);
  if (!attributes || !is_folder_attribute(*attributes)) return std::nullopt;
  return Folder(with_separator(std::move(folder)));
}

Folder::Folder(Folder&& other) noexcept : path_(std::move(other.path_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) path_ = std::move(other.path_);
  return *this;
}

Folder::~Folder() = default;

bool Folder::same_as(const Folder& other) const {
  if (path_ == other.path_) return true;
  const auto identity = identity_of(path_);
  return identity && identity == identity_of(other.path_);
}

std::optional<std::vector<std::string>> Folder::entries() const {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW((path_ + L"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  std::vector<std::string> names;
  // A drive's root lists no "." and "..", so an empty one finds nothing at all.
  if (search == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return names;
    return std::nullopt;
  }
  do {
    const std::wstring_view name(found.cFileName);
    if (name == L"." || name == L"..") continue;
    names.push_back(narrow(name));
  } while (::FindNextFileW(search, &found));
  const bool failed = ::GetLastError() != ERROR_NO_MORE_FILES;
  ::FindClose(search);
  if (failed) return std::nullopt;
  return names;
}

std::optional<ReadFile> Folder::open_file(std::string_view name, bool* opened) const {
  if (opened) *opened = false;
  // The name comes from the folder's own listing; a name that leaves the
  // folder or names a stream is not an entry of it.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\:") != std::string_view::npos) {
    return std::nullopt;
  }
  void* handle = ::CreateFileW((path_ + widen(name)).c_str(), GENERIC_READ, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened) *opened = handle != INVALID_HANDLE_VALUE;
  return ReadFile::regular(handle);
}

namespace {

// Letter case as the file system ignores it.
std::wstring case_blind(std::wstring name) {
  if (!name.empty()) ::CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  return name;
}

// Wine looks up a name that is not on the disk in exactly that letter case by
// reading the whole folder, so each new name made in a folder of n files costs
// n entries read, and a copy of n pictures into an empty folder n squared
// (20,000 pictures took minutes where the Linux program needs a second). Wine's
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

}  // namespace

std::optional<CopyTarget> CopyTarget::open(std::string_view folder) {
  std::wstring path = widen(folder);
  const auto attributes = attributes_of(path);
  if (!attributes || !is_folder_attribute(*attributes)) return std::nullopt;
  CopyTarget target(with_separator(std::move(path)));
  if (auto exact = exact_name_of(target.path_)) target.exact_path_ = std::move(*exact);
  // One listing gives both the temporary files that a run killed while it
  // copied left here, and the names that copies must match whatever their
  // letter case. Folders count too: a copy cannot take a folder's name.
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW((target.path_ + L"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  bool listed = search == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND;
  if (search != INVALID_HANDLE_VALUE) {
    std::vector<std::wstring> stale;
    do {
      const std::wstring_view name(found.cFileName);
      if (name == L"." || name == L"..") continue;
      if (!is_folder_attribute(found.dwFileAttributes) && is_own_temporary(name)) {
        if (is_left_temporary(name)) stale.push_back(target.path_ + found.cFileName);
      } else {
        target.names_.try_emplace(case_blind(found.cFileName), found.cFileName);
      }
    } while (::FindNextFileW(search, &found));
    listed = ::GetLastError() == ERROR_NO_MORE_FILES;
    ::FindClose(search);
    for (const std::wstring& file : stale) remove_file(file);
  }
  // Without every name of the folder the copy cannot match letter case
  // itself, and leaves that to the system, however long it takes.
  if (!listed) target.exact_path_ = target.path_;
  return target;
}

// Every member moves as it is; a moved vector is left empty.
CopyTarget::CopyTarget(CopyTarget&&) noexcept = default;

CopyTarget& CopyTarget::operator=(CopyTarget&& other) noexcept {
  if (this != &other) {
    remove_waiting();
    path_ = std::move(other.path_);
    exact_path_ = std::move(other.exact_path_);
    names_ = std::move(other.names_);
    checked_source_ = std::move(other.checked_source_);
    source_is_here_ = other.source_is_here_;
    waiting_ = std::exchange(other.waiting_, {});
    next_temporary_ = other.next_temporary_;
    named_ = other.named_;
  }
  return *this;
}

CopyTarget::~CopyTarget() { remove_waiting(); }

CopyTarget::Copied CopyTarget::copy_in(const Folder& from, std::string_view name,
                                       const FileSeen& seen, const Folder*, std::string_view) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\:") != std::string_view::npos) {
    return Copied::failed;
  }
  const std::wstring wide_name = widen(name);
  const std::wstring source = from.path_ + wide_name;
  // Held open without sharing it for writing while it is copied, so that no
  // Windows program can change it meanwhile; one that holds it open for
  // writing now is changing it.
  HANDLE held = ::CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                   error == ERROR_SHARING_VIOLATION ||
                   error == ERROR_ACCESS_DENIED  // a folder of that name now
               ? Copied::changed
               : Copied::unreadable;
  }
  auto file = ReadFile::regular(held);
  if (!file || file->seen() != seen) return Copied::changed;
  // A picture copied into its own folder is in place already. Whether the
  // source folder is this one is asked once, not for every picture.
  if (from.path_ != checked_source_) {
    const auto here = identity_of(path_);
    source_is_here_ = here && here == identity_of(from.path_);
    checked_source_ = from.path_;
  }
  if (source_is_here_) {
    ++named_;
    return Copied::yes;
  }

  // Replacing keeps one file per name whatever its letter case, so "A.JPG"
  // copied onto "a.jpg" replaces it and keeps the name "a.jpg", as the
  // folder's case-blind names demand.
  const std::wstring key = case_blind(wide_name);
  const auto [known, is_new] = names_.try_emplace(key, wide_name);
  const std::wstring target = exact_path_ + known->second;

  // The copy is written from the file held open, under a temporary name, and
  // flushed before it can take the picture's name, so that a power cut cannot
  // leave a cut-short picture under that name. (CopyFileW would open the
  // source once more, and the copy again to flush it: under Wine each open
  // costs as much as the copy of a small picture.)
  std::wstring temp;
  HANDLE to = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && to == INVALID_HANDLE_VALUE; ++attempt) {
    temp = exact_path_ + widen(kTemporaryStart) + std::to_wstring(this_process()) + L"-" +
           std::to_wstring(next_temporary_++) + widen(kTemporaryEnd);
    to = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (to == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (to == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (is_new) names_.erase(key);
    return failure_of(error);
  }
  const std::string folder = faults::recording() ? faults::folder_key(narrow(path_)) : "";
  const std::uint64_t record = faults::recording() ? faults::made_file() : 0;
  faults::did({Kind::link, record, folder, narrow(temp.substr(exact_path_.size()))});
  Copied why = copy_contents(*file, to);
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
  if (why == Copied::yes && !file->unchanged()) why = Copied::changed;
  if (why != Copied::yes) {
    if (remove_file(temp)) {
      faults::did({Kind::unlink, 0, folder, narrow(temp.substr(exact_path_.size()))});
    }
    if (is_new) names_.erase(key);
    return why;
  }
  waiting_.push_back({std::move(temp), target, std::string(name)});
  return Copied::yes;
}

void CopyTarget::remove_waiting() {
  const std::string folder = faults::recording() ? faults::folder_key(narrow(path_)) : "";
  for (const Waiting& copy : waiting_) {
    if (remove_file(copy.temp)) {
      faults::did({Kind::unlink, 0, folder, narrow(copy.temp.substr(exact_path_.size()))});
    }
    // A name that the copy did not take is not the folder's.
    names_.erase(case_blind(widen(copy.name)));
  }
  waiting_.clear();
}

// Each copy was flushed before it was written; moved with write-through, each
// name is on the disk when the move returns.
CopyTarget::Finished CopyTarget::finish(bool) {
  const std::string folder = faults::recording() ? faults::folder_key(narrow(path_)) : "";
  Finished finished;
  std::size_t done = 0;
  for (; done < waiting_.size(); ++done) {
    const Waiting& copy = waiting_[done];
    if (faults::fails(Step::rename)) {
      finished.copied = injected_failure();
    } else if (!::MoveFileExW(copy.temp.c_str(), copy.target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      finished.copied = failure_of(::GetLastError());
    } else {
      const std::string temp = narrow(copy.temp.substr(exact_path_.size()));
      faults::did({Kind::rename, 0, folder, temp, narrow(copy.target.substr(exact_path_.size()))});
      faults::did({Kind::flush_folder, 0, folder});
      ++named_;
      continue;
    }
    finished.name = copy.name;
    break;
  }
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(done));
  remove_waiting();
  return finished;
}

namespace faults {

std::string folder_key(std::string_view path) {
  std::wstring wide = widen(path);
  wchar_t full[MAX_PATH + 1] = {};
  const DWORD length = ::GetFullPathNameW(wide.c_str(), MAX_PATH + 1, full, nullptr);
  if (length > 0 && length <= MAX_PATH) wide.assign(full, length);
  while (wide.size() > 3 && is_separator(wide.back())) wide.pop_back();
  ::CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return narrow(wide);
}

}  // namespace faults

}  // namespace platform
