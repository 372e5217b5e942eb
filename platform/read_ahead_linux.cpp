#include <liburing.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/internal/native_access_posix.hpp"
#include "platform/internal/open_entry_posix.hpp"
#include "platform/read_ahead.hpp"

namespace platform {

// The system's queue: each slot has at most one entry in it at a time: first
// its open, then, once the open is done and the file is found regular, its
// read, then any fetch. An entry's number is its slot's four times, plus what
// it does.
enum Kind : std::uint64_t { kOpen = 0, kRead = 1, kFetch = 2 };

struct ReadAhead::Ring {
  io_uring queue{};
  std::size_t in_flight = 0;  // requests and fetches that have not arrived
  // Where fetched bytes land: only their coming into memory counts, so every
  // fetch may write over every other's.
  std::array<std::uint8_t, kFirstBytes> fetched{};

  io_uring_sqe* entry() {
    for (;;) {
      if (io_uring_sqe* sqe = io_uring_get_sqe(&queue)) return sqe;
      io_uring_submit(&queue);
    }
  }
};

ReadAhead::ReadAhead(std::size_t slots) : slots_(slots), ready_(slots) {
  auto ring = std::make_unique<Ring>();
  // Where the system has no such queue (an old kernel, one that turns it off,
  // a sandbox that forbids it), requests are served here.
  if (io_uring_queue_init(static_cast<unsigned>(slots), &ring->queue, 0) == 0) {
    ring_ = std::move(ring);
  }
}

ReadAhead::~ReadAhead() {
  if (!ring_) return;
  while (next_arrival()) {
  }
  io_uring_queue_exit(&ring_->queue);
}

void ReadAhead::request(std::size_t slot, const Folder& folder, const std::string& name) {
  if (!ring_) return request_here(slot, folder, name);
  Slot& s = slots_[slot];
  s.file.reset();
  s.open_failed = false;
  s.read.reset();
  ++ring_->in_flight;
  // Only an entry of the folder itself is opened.
  if (!is_entry_name(name)) {
    s.open_failed = true;
    --ring_->in_flight;
    arrive(slot);
    return;
  }
  io_uring_sqe* sqe = ring_->entry();
  io_uring_prep_openat(sqe, NativeAccess::fd(folder), name.c_str(), kReadFlags, 0);
  io_uring_sqe_set_data64(sqe, slot * 4 + kOpen);
}

void ReadAhead::send() {
  if (ring_) io_uring_submit(&ring_->queue);
}

bool ReadAhead::fetch(std::size_t slot, ReadFile& file, std::uint64_t offset, std::size_t length) {
  if (!ring_) {
    file.announce(offset, length);
    return false;
  }
  io_uring_sqe* sqe = ring_->entry();
  io_uring_prep_read(sqe, NativeAccess::fd(file), ring_->fetched.data(),
                     static_cast<unsigned>(std::min(length, ring_->fetched.size())), offset);
  io_uring_sqe_set_data64(sqe, slot * 4 + kFetch);
  ++ring_->in_flight;
  return true;
}

std::optional<std::size_t> ReadAhead::next_arrival() {
  if (!ring_) return next_ready();
  for (;;) {
    if (const auto slot = next_ready()) return slot;
    if (ring_->in_flight == 0) return std::nullopt;
    const int waited = io_uring_submit_and_wait(&ring_->queue, 1);
    // Interrupted, or short of memory for a moment: asked again. Anything
    // else would mean a broken queue, whose requests the system may still be
    // serving into the slots.
    if (waited < 0 && waited != -EINTR && waited != -EAGAIN && waited != -EBUSY) std::abort();
    take_completions();
    // The reads go to the system now, not when the next arrival is waited for.
    io_uring_submit(&ring_->queue);
  }
}

void ReadAhead::take_completions() {
  unsigned head = 0;
  unsigned seen = 0;
  io_uring_cqe* cqe = nullptr;
  io_uring_for_each_cqe(&ring_->queue, head, cqe) {
    ++seen;
    const std::uint64_t data = io_uring_cqe_get_data64(cqe);
    const std::size_t slot = static_cast<std::size_t>(data / 4);
    Slot& s = slots_[slot];
    if (data % 4 == kFetch) {
      // Nothing to keep: the bytes are in memory now, or the file is broken,
      // which a read of them will find.
    } else if (data % 4 == kRead) {
      if (cqe->res >= 0) s.read = static_cast<std::size_t>(cqe->res);
    } else if (cqe->res < 0) {
      s.open_failed = true;
    } else {
      s.file = NativeAccess::regular(cqe->res);
      if (s.file) {
        io_uring_sqe* sqe = ring_->entry();
        io_uring_prep_read(sqe, NativeAccess::fd(*s.file), s.start.data(), kFirstBytes, 0);
        io_uring_sqe_set_data64(sqe, slot * 4 + kRead);
        continue;
      }
    }
    --ring_->in_flight;
    arrive(slot);
  }
  io_uring_cq_advance(&ring_->queue, seen);
}

}  // namespace platform
