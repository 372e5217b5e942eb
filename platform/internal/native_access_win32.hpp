#pragma once

// For the file layer's own Windows files only (the copy target): the path
// behind a folder held open, and a file made from a handle the system opened.
// Nothing above the layer includes it.
#include <optional>
#include <string>

#include "platform/folder.hpp"
#include "platform/read_file.hpp"

namespace platform {

struct NativeAccess {
  static const std::wstring& path(const Folder& folder) { return folder.path_; }
  // Takes over the handle: a regular file, or nothing (and it is closed).
  static std::optional<ReadFile> regular(void* handle) { return ReadFile::regular(handle); }
};

}  // namespace platform
