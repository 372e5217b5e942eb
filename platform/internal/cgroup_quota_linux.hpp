#pragma once

#include <filesystem>
#include <string_view>

namespace platform::internal {

// The processors' worth of time that the control groups named in
// `self_cgroup` (the text of /proc/self/cgroup) allow, the tightest of the
// group and each group above it, in whole processors rounded up; 0 where
// none is capped. `root` is where the control groups are mounted
// (/sys/fs/cgroup): version 2's one tree, or version 1's `cpu` hierarchy
// under it. Unreadable or malformed files cap nothing.
unsigned cores_of_quota(std::string_view self_cgroup, const std::filesystem::path& root);

}  // namespace platform::internal
