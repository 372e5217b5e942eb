#pragma once

// For the file layer's own Linux files only (the copy target, the read-ahead,
// the temporary folder): the descriptors behind a file open for reading and a
// folder held open, and a file or folder made from a descriptor the system
// opened.
// Nothing above the layer includes it.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/folder.hpp"
#include "platform/internal/unique_fd_posix.hpp"
#include "platform/read_file.hpp"

namespace platform {

// A folder held open by its descriptor, and which folder it is (its device
// and inode), so that a copy can tell its own folder at once.
struct HeldFolder {
  HeldFolder(int folder, std::uint64_t folder_device, std::uint64_t folder_inode)
      : fd(folder), device(folder_device), inode(folder_inode) {}
  UniqueFd fd;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

struct Folder::Native : HeldFolder {
  using HeldFolder::HeldFolder;
};

struct NativeAccess {
  static int fd(const Folder& folder) { return folder.native_->fd.get(); }
  static int fd(const ReadFile& file) { return static_cast<int>(file.handle_.bits()); }
  // Which folder it is: its device and inode.
  static std::pair<std::uint64_t, std::uint64_t> identity(const Folder& folder) {
    return {folder.native_->device, folder.native_->inode};
  }
  // Takes over the descriptor of an open folder of that identity.
  static Folder folder(int fd, std::uint64_t device, std::uint64_t inode) {
    return Folder(std::make_unique<Folder::Native>(fd, device, inode));
  }
  // Takes over the descriptor: a regular file, or nothing (and it is closed).
  static std::optional<ReadFile> regular(int fd) { return ReadFile::regular(SystemHandle(fd)); }
};

}  // namespace platform
