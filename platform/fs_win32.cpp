// The file layer on Windows: files and folders by the program's path text.
#include <windows.h>

#include <algorithm>
#include <string>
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
namespace win32_parts {

bool is_separator(wchar_t c) { return c == L'/' || c == L'\\'; }

bool is_entry_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\:") == std::string_view::npos;
}

std::optional<DWORD> attributes_of(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

bool is_folder_attribute(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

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

bool remove_file(const std::wstring& path) {
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return ::DeleteFileW(path.c_str()) != 0;
}

}  // namespace win32_parts

using namespace win32_parts;

bool exists(std::string_view path) { return attributes_of(system_path(path)).has_value(); }

bool is_folder(std::string_view path) {
  const auto attributes = attributes_of(system_path(path));
  return attributes && is_folder_attribute(*attributes);
}

std::optional<std::uint64_t> file_size(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(system_path(path).c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  if (is_folder_attribute(data.dwFileAttributes)) return std::nullopt;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::optional<Room> room_in(std::string_view folder) {
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  const std::wstring wide = with_separator(system_path(folder));
  if (!::GetDiskFreeSpaceExW(wide.c_str(), &available, &total, nullptr)) {
    return std::nullopt;
  }
  // A drive of no size at all cannot tell its room; the writes tell instead.
  if ((total.QuadPart == 0 || faults::sizeless()) && !faults::room_limit()) return std::nullopt;
  Room room{available.QuadPart, total.QuadPart};
  // The cluster, which the drive gives files room in.
  DWORD sectors_per_cluster = 0;
  DWORD bytes_per_sector = 0;
  DWORD free_clusters = 0;
  DWORD clusters = 0;
  wchar_t volume[MAX_PATH + 1] = {};
  if (::GetVolumePathNameW(wide.c_str(), volume, MAX_PATH + 1) &&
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
  const std::wstring wide = system_path(path);
  if (!::CreateDirectoryW(wide.c_str(), nullptr)) return false;
  made_folder(wide);
  return true;
}

void MadeFolders::remove_empty() {
  for (auto folder = paths_.rbegin(); folder != paths_.rend(); ++folder)
    ::RemoveDirectoryW(widen(*folder).c_str());
  paths_.clear();
}

CreateResult create_folders(std::string_view path, MadeFolders* made) {
  const std::wstring wide = system_path(path);
  std::size_t end = wide.size();
  while (end > 0 && is_separator(wide[end - 1])) --end;
  if (end == 0) return CreateResult::failed;
  // Every prefix that ends before a separator is one level; the drive ("C:")
  // and a server share's first parts are not folders to make and are skipped
  // by their failure, which the next level's success makes harmless.
  MadeFolders here;
  const auto fail = [&] {
    // A full disk half way leaves no empty folder behind.
    here.remove_empty();
    return CreateResult::failed;
  };
  // The root ("\\?\C:\") is no folder to make.
  for (std::size_t i = std::max<std::size_t>(root_length(wide), 1); i <= end; ++i) {
    if (i != end && !is_separator(wide[i])) continue;
    if (i != end && is_separator(wide[i - 1])) continue;
    const std::wstring level = wide.substr(0, i);
    if (const auto there = attributes_of(level); there && is_folder_attribute(*there)) continue;
    const bool injected = faults::fails(Step::make_folder);
    if (!injected && ::CreateDirectoryW(level.c_str(), nullptr)) {
      here.add(narrow(level));
      if (made != nullptr) made->add(narrow(level));
      made_folder(level);
    } else if (injected) {
      return fail();
    } else if (i == end) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) return fail();
    }
  }
  const auto attributes = attributes_of(wide.substr(0, end));
  if (!attributes || !is_folder_attribute(*attributes)) return fail();
  return here.empty() ? CreateResult::already_there : CreateResult::created;
}

bool rewrite_file(std::string_view path, std::string_view content) {
  const std::wstring target = system_path(path);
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

void SystemHandle::reset(std::intptr_t bits) {
  if (bits_ != kNone && bits_ != 0) ::CloseHandle(reinterpret_cast<HANDLE>(bits_));
  bits_ = bits;
}

std::optional<ReadFile> ReadFile::regular(SystemHandle held) {
  const HANDLE handle = reinterpret_cast<HANDLE>(held.bits());
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return std::nullopt;
  // A pipe, a console or a device is no file with an end to read to.
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
      is_folder_attribute(info.dwFileAttributes)) {
    return std::nullopt;
  }
  faults::opened_for_reading();
  return ReadFile(std::move(held), seen_of(info));
}

bool ReadFile::unchanged() const {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(NativeAccess::handle(*this), &info) && seen_of(info) == seen_;
}

std::optional<ReadFile> ReadFile::open(std::string_view path) {
  return NativeAccess::regular(::CreateFileW(system_path(path).c_str(), GENERIC_READ, kShareAll,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                             nullptr));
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
    if (!::ReadFile(NativeAccess::handle(*this), into.data() + done, chunk, &n, &at) || n == 0)
      break;
    done += n;
  }
  return done;
}

// Nothing is read ahead here: the system reads ahead for a file opened for
// reading by itself, which neither FILE_FLAG_SEQUENTIAL_SCAN nor overlapped
// reads of the files ahead add to. A reader holds one file at a time and
// reads it when its turn comes.
std::optional<std::size_t> ReadFile::read_at_once(std::uint64_t offset,
                                                  std::span<std::uint8_t> into) {
  return read_at(offset, into);
}

void ReadFile::announce(std::uint64_t, std::uint64_t) {}

std::size_t files_open_ahead(std::size_t) { return 1; }

// A folder is held by its path alone.
std::size_t folders_held_at_most(std::size_t wanted) { return wanted < 1 ? 1 : wanted; }

namespace {

// The folder at the path, with its identity where the system gives one.
Folder folder_at(std::wstring path) {
  std::optional<std::array<std::uint32_t, 3>> identity;
  if (const auto found = identity_of(path)) {
    identity = std::array<std::uint32_t, 3>{found->volume, found->index_high, found->index_low};
  }
  return NativeAccess::folder(std::move(path), identity);
}

}  // namespace

std::optional<Folder> Folder::open(std::string_view path) {
  std::wstring folder = system_path(path);
  const auto attributes = attributes_of(folder);
  if (!attributes || !is_folder_attribute(*attributes)) return std::nullopt;
  return folder_at(with_separator(std::move(folder)));
}

Folder::Folder(std::unique_ptr<Native> native) : native_(std::move(native)) {}
Folder::Folder(Folder&& other) noexcept = default;
Folder& Folder::operator=(Folder&& other) noexcept = default;
Folder::~Folder() = default;

bool Folder::same_as(const Folder& other) const {
  return native_->path == other.native_->path ||
         (native_->identity && native_->identity == other.native_->identity);
}

// The listing names each entry's attributes along with it: the entries cost
// nothing more through it.
std::optional<std::vector<std::string>> Folder::entries() const {
  auto listed = listing();
  if (!listed) return std::nullopt;
  return std::move(listed->names);
}

namespace {

// A folder to look into: not a junction or a link (both are reparse points),
// nor a folder Windows hides from its users (a recycle bin, a volume's
// records, a program's hidden store).
bool is_folder_to_look_into(DWORD attributes) {
  return is_folder_attribute(attributes) &&
         (attributes &
          (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0;
}

}  // namespace

std::optional<FolderListing> Folder::listing() const {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW((native_->path + L"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  FolderListing listing;
  // A drive's root lists no "." and "..", so an empty one finds nothing at all.
  if (search == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return listing;
    return std::nullopt;
  }
  do {
    const std::wstring_view name(found.cFileName);
    if (name == L"." || name == L"..") continue;
    listing.names.push_back(narrow(name));
    if (is_folder_to_look_into(found.dwFileAttributes))
      listing.folders.push_back(listing.names.back());
  } while (::FindNextFileW(search, &found));
  const bool failed = ::GetLastError() != ERROR_NO_MORE_FILES;
  ::FindClose(search);
  if (failed) return std::nullopt;
  return listing;
}

std::optional<Folder> Folder::open_folder(std::string_view name) const {
  if (!is_entry_name(name)) return std::nullopt;
  std::wstring path = native_->path + widen(name);
  // Asked again: what the listing said a folder may since have become a
  // junction.
  const auto attributes = attributes_of(path);
  if (!attributes || !is_folder_to_look_into(*attributes)) return std::nullopt;
  path.push_back(L'\\');
  return folder_at(std::move(path));
}

std::optional<ReadFile> Folder::open_file(std::string_view name, bool* opened) const {
  if (opened) *opened = false;
  // The name comes from the folder's own listing.
  if (!is_entry_name(name)) return std::nullopt;
  void* handle = ::CreateFileW((native_->path + widen(name)).c_str(), GENERIC_READ, kShareAll,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened) *opened = handle != INVALID_HANDLE_VALUE;
  return NativeAccess::regular(handle);
}

namespace faults {

std::string folder_key(std::string_view path) {
  std::wstring wide = widen(path);
  // The long form and the plain one name one folder.
  if (wide.starts_with(L"\\\\?\\") && root_length(wide) == 7) wide.erase(0, 4);
  wchar_t full[MAX_PATH + 1] = {};
  const DWORD length = ::GetFullPathNameW(wide.c_str(), MAX_PATH + 1, full, nullptr);
  if (length > 0 && length <= MAX_PATH) wide.assign(full, length);
  while (wide.size() > 3 && is_separator(wide.back())) wide.pop_back();
  ::CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return narrow(wide);
}

}  // namespace faults

}  // namespace platform
