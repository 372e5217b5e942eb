#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/fault_injection.hpp"

namespace platform::testing {

// A disk as a power cut may leave it, worked out from the record of what the
// file layer did (see faults::record): which file each name the run touched
// names, which files hold all their content, which folders the run made are
// there.
struct DiskAfterCut {
  // What a name names when the run did not touch it (what was there before
  // the run), and when it names no file.
  static constexpr std::int64_t kBefore = -1;
  static constexpr std::int64_t kNothing = -2;

  std::map<std::pair<std::string, std::string>, std::int64_t> names;
  std::set<std::uint64_t> whole;
  std::set<std::pair<std::string, std::string>> folders;
  // How many operations of the record were made when the power went, and
  // which of them it lost, for a test's message.
  std::size_t cut_after = 0;
  std::vector<std::size_t> lost;

  std::int64_t named(const std::string& folder, const std::string& name) const;
  std::string where() const;
};

// Every disk a power cut may leave at every point of the record, under the
// weakest model POSIX allows: a file's content is on the disk only once that
// file or the whole file system was flushed after it was written, and a change
// of a name only once its folder or the whole file system was flushed after
// it. At each point: the disk with nothing lost, with everything not flushed
// lost, and with each such operation alone lost.
std::vector<DiskAfterCut> disks_after_power_cuts(std::span<const faults::Operation> record);

}  // namespace platform::testing
