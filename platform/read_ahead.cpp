/*
 * Keeps the slots' results and the order in which they arrive. request_here opens a file and
 * queues its slot at once; next_ready then hands slots out oldest first.
 */
#include "platform/read_ahead.hpp"

#include <utility>

namespace platform {

std::optional<ReadFile> ReadAhead::take_file(std::size_t slot) {
  // Moving alone would leave the optional engaged; the exchange empties the slot.
  return std::exchange(slots_[slot].file, std::nullopt);
}

std::optional<std::span<const std::uint8_t>> ReadAhead::first_bytes(std::size_t slot) const {
  const Slot& s = slots_[slot];
  if (!s.read) return std::nullopt;
  return std::span<const std::uint8_t>(s.start.data(), *s.read);
}

void ReadAhead::request_here(std::size_t slot, const Folder& folder, const std::string& name) {
  Slot& s = slots_[slot];
  bool opened = false;
  s.file = folder.open_file(name, &opened);
  s.open_failed = !opened;
  s.read.reset();
  if (s.file) s.file->announce(0, kFirstBytes);
  arrive(slot);
}

void ReadAhead::arrive(std::size_t slot) {
  // With 4 entries, first 3 and count 2, the slot goes to (3 + 2) % 4 = 1.
  ready_[(ready_first_ + ready_count_++) % ready_.size()] = slot;
}

std::optional<std::size_t> ReadAhead::next_ready() {
  if (ready_count_ == 0) return std::nullopt;
  const std::size_t slot = ready_[ready_first_];
  ready_first_ = (ready_first_ + 1) % ready_.size();
  --ready_count_;
  return slot;
}

}  // namespace platform
