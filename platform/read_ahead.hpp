#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/fs.hpp"

namespace platform {

// Opens entries of folders and reads the first bytes of each ahead of the
// reader's turn, many at once, from the program's one thread: while the
// program examines one file the system opens and reads the next ones, so that
// a cold disk (or a share across the network) serves several requests at a
// time rather than one after the other.
//
// Where the system has a queue for such requests (io_uring on Linux), a
// request goes into it and arrives when both the open and the read are done.
// Elsewhere a request opens the file at once, tells the system which bytes will
// be read, and arrives, without its first bytes, when it is the oldest one.
class ReadAhead {
 public:
  // How many bytes of each file's start are read ahead (or, without a queue,
  // announced): the first read, no more. A larger start would cost every file
  // that much more of a cold disk, while a header further in is fetched as
  // soon as the first bytes show where it lies.
  static constexpr std::size_t kFirstBytes = 4096;

  // Room for slots requests at once.
  explicit ReadAhead(std::size_t slots);
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  // Waits for what is still in flight, since the system writes into the
  // reader's memory until then, and closes every file not taken.
  ~ReadAhead();

  // Asks for the entry of that name in the folder to be opened and its start
  // read into the slot, which must be free (never requested, or taken since).
  // The folder and the name must stay as they are until the slot arrives.
  void request(std::size_t slot, const Folder& folder, const std::string& name);

  // Hands the requests made since the last call to the system, so that it
  // works on them while the program does something else.
  void send();

  // Asks for more of a file that arrived in the slot to be read into memory,
  // where the system has a queue: then the slot arrives once more when those
  // bytes are there, and the file must stay open until it does. Elsewhere the
  // bytes are announced (see ReadFile::announce) and false returned.
  bool fetch(std::size_t slot, ReadFile& file, std::uint64_t offset, std::size_t length);

  // Waits until a request has arrived and gives its slot; nothing when no
  // request is in flight. Each slot arrives once per request.
  std::optional<std::size_t> next_arrival();

  // What arrived in the slot. The file is nothing when the entry did not
  // open (then open_failed is true, and it may open later, as when the process
  // held too many files) or is no regular file. The first bytes are nothing
  // where they were not read ahead; they stay until the slot is requested
  // again.
  std::optional<ReadFile> take_file(std::size_t slot);
  bool open_failed(std::size_t slot) const { return slots_[slot].open_failed; }
  std::optional<std::span<const std::uint8_t>> first_bytes(std::size_t slot) const;

  // Whether requests go into the system's queue.
  bool queued() const { return ring_ != nullptr; }

 private:
  struct Slot {
    std::optional<ReadFile> file;
    bool open_failed = false;
    // How many of the first bytes were read; nothing where none were read
    // ahead.
    std::optional<std::size_t> read;
    std::array<std::uint8_t, kFirstBytes> start{};
  };
  struct Ring;

  // Without a queue: opens at once and announces; arrives in request order.
  void request_here(std::size_t slot, const Folder& folder, const std::string& name);
  // Slots that have arrived and not been given yet, in the order they came.
  void arrive(std::size_t slot);
  // With a queue: takes what the system has done so far, without waiting.
  void take_completions();
  std::optional<std::size_t> next_ready();

  std::vector<Slot> slots_;
  // A ring of slots_.size() entries: each slot is at most once in it.
  std::vector<std::size_t> ready_;
  std::size_t ready_first_ = 0;
  std::size_t ready_count_ = 0;
  std::unique_ptr<Ring> ring_;
};

}  // namespace platform
