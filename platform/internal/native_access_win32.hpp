#pragma once

// For the file layer's own Windows files only (the copy target): the path
// behind a folder held open, and a file made from a handle the system opened.
// Nothing above the layer includes it.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/folder.hpp"
#include "platform/read_file.hpp"

namespace platform {

// Windows opens no file relative to a folder handle, so a folder is kept as
// its UTF-16 path, ending in a separator, found to be a folder at open, with
// its identity on its volume as it was opened (the volume's serial number and
// the folder's index, high and low), where the system gave one: read once,
// since telling one folder from another takes a handle of each.
struct Folder::Native {
  std::wstring path;
  std::optional<std::array<std::uint32_t, 3>> identity;
};

struct NativeAccess {
  static const std::wstring& path(const Folder& folder) { return folder.native_->path; }
  static Folder folder(std::wstring path, std::optional<std::array<std::uint32_t, 3>> identity) {
    return Folder(std::make_unique<Folder::Native>(Folder::Native{std::move(path), identity}));
  }
  // Takes over the handle: a regular file, or nothing (and it is closed).
  static std::optional<ReadFile> regular(void* handle) {
    return ReadFile::regular(SystemHandle(reinterpret_cast<std::intptr_t>(handle)));
  }
  // The file's HANDLE, as its bits.
  static void* handle(const ReadFile& file) { return reinterpret_cast<void*>(file.handle_.bits()); }
};

}  // namespace platform
