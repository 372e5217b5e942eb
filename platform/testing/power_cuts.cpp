/*
 * Replays a record of file operations to work out the disks a power cut could leave. For each cut
 * it looks for the operations that no flush between them and the cut put on the disk, then builds
 * the disk anew with none, all or just one of them left out.
 */
#include "platform/testing/power_cuts.hpp"

namespace platform::testing {
namespace {

using Kind = faults::Operation::Kind;

bool is_flush(const faults::Operation& op) {
  return op.kind == Kind::flush_file || op.kind == Kind::flush_folder || op.kind == Kind::flush_all;
}

// Whether the later operation puts the earlier one on the disk.
bool puts_on_disk(const faults::Operation& later, const faults::Operation& op) {
  if (later.kind == Kind::flush_all) return true;
  // Content and the making of a file wait for that file's own flush; changes of names and new
  // folders wait for a flush of the folder they are in.
  if (op.kind == Kind::write || op.kind == Kind::make_file) {
    return later.kind == Kind::flush_file && later.file == op.file;
  }
  return later.kind == Kind::flush_folder && later.folder == op.folder;
}

DiskAfterCut disk_after(std::span<const faults::Operation> record, std::size_t cut_after,
                        const std::vector<std::size_t>& lost) {
  DiskAfterCut disk;
  disk.cut_after = cut_after;
  disk.lost = lost;
  std::set<std::size_t> gone(lost.begin(), lost.end());
  for (std::size_t i = 0; i < cut_after; ++i) {
    if (gone.count(i)) continue;
    const faults::Operation& op = record[i];
    const auto key = std::make_pair(op.folder, op.name);
    switch (op.kind) {
      case Kind::write:
        disk.whole.insert(op.file);
        break;
      case Kind::link:
        disk.names[key] = static_cast<std::int64_t>(op.file);
        break;
      case Kind::rename: {
        // The program renames only files it made; one whose name is lost is
        // not there to rename.
        const std::int64_t file = disk.named(op.folder, op.name);
        // kBefore and kNothing are both negative, so one test covers a name never linked, a lost
        // link and a name already removed.
        if (file < 0) break;
        disk.names[{op.folder, op.to}] = file;
        disk.names[key] = DiskAfterCut::kNothing;
        break;
      }
      case Kind::unlink:
        disk.names[key] = DiskAfterCut::kNothing;
        break;
      case Kind::make_folder:
        disk.folders.insert(key);
        break;
      // None of these changes the disk as modelled, yet make_file can still be among the lost.
      case Kind::make_file:
      case Kind::flush_file:
      case Kind::flush_folder:
      case Kind::flush_all:
        break;
    }
  }
  return disk;
}

}  // namespace

std::int64_t DiskAfterCut::named(const std::string& folder, const std::string& name) const {
  const auto found = names.find({folder, name});
  return found == names.end() ? kBefore : found->second;
}

std::string DiskAfterCut::where() const {
  std::string text = "power cut after " + std::to_string(cut_after) + " operations, lost:";
  for (const std::size_t i : lost) text += " #" + std::to_string(i);
  if (lost.empty()) text += " none";
  return text;
}

std::vector<DiskAfterCut> disks_after_power_cuts(std::span<const faults::Operation> record) {
  std::vector<DiskAfterCut> disks;
  // Both ends count: a record of n operations has n + 1 cuts.
  for (std::size_t cut = 0; cut <= record.size(); ++cut) {
    std::vector<std::size_t> unflushed;
    for (std::size_t i = 0; i < cut; ++i) {
      if (is_flush(record[i])) continue;
      bool flushed = false;
      // Flushes after the cut never happened. For a write and then its flush_file, cuts 0, 1 and 2
      // give one, two and one disks.
      for (std::size_t j = i + 1; j < cut && !flushed; ++j)
        flushed = puts_on_disk(record[j], record[i]);
      if (!flushed) unflushed.push_back(i);
    }
    disks.push_back(disk_after(record, cut, {}));
    if (unflushed.empty()) continue;
    disks.push_back(disk_after(record, cut, unflushed));
    // With a single operation unflushed, losing all and losing one are the same disk.
    if (unflushed.size() == 1) continue;
    for (const std::size_t one : unflushed) disks.push_back(disk_after(record, cut, {one}));
  }
  return disks;
}

}  // namespace platform::testing
