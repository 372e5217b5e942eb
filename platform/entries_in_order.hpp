#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/fs.hpp"
#include "platform/read_ahead.hpp"

namespace platform {

// The bytes a look at a file would have waited for the disk to bring.
struct WouldWait {
  std::uint64_t offset = 0;
  std::size_t length = 0;
};

// What a look may wait for: nothing (the disk is cold, and what it would
// wait for is read ahead), anything beyond the file's first bytes (the disk
// looks warm: only a file whose first bytes are not in memory says it is
// cold, and a read further in waits as looking at file after file would),
// or anything (the entry's turn has come).
enum class Wait { never, beyond_first_bytes, always };

// An entry by its name in a folder that is held open.
struct FolderEntry {
  const Folder* folder = nullptr;
  std::string name;
};

// What a look at an entry gives: its verdict, or where it would have waited.
template <class Verdict>
using Look = std::variant<Verdict, WouldWait>;

// Every entry is wanted.
struct EveryEntry {
  bool operator()(std::string_view) const { return true; }
};

// Hands out entries of folders in the order given, each looked at once,
// while it keeps a window of the entries after it opened and their first bytes
// read ahead (ReadAhead), and looks at each as soon as its bytes are there.
//
// A look (the caller's) is given an opened entry, its first bytes where they
// were read ahead, and what it may wait for (Wait); one that may not wait
// gives WouldWait where a read would wait, and the entry is looked at again
// once those bytes are asked for and there, or, at its turn, waiting. So a
// read further into a file is asked for as soon as its first bytes show where
// it lies, long before the file's turn, and only the entry whose turn it is is
// ever waited for.
//
// The window is made only once looks would wait (cold()): warm, nothing is
// read ahead, and handing out entries costs what looking at file after file
// costs. Warm, only some looks may not wait for the file's first bytes, to
// see whether the disk has gone cold: a read that may not wait costs the
// system more than one that may.
//
// The look and the test of which entries are wanted are the caller's
// functions, called for every entry: they are kept as they are given (no
// call through a pointer), and the verdict's type is what the look gives.
template <class Verdict, class Looker, class Wanted = EveryEntry>
class EntriesInOrder {
 public:
  using Look = platform::Look<Verdict>;

  // An entry at its turn: its place among the entries, and what the look found;
  // nothing where it is no regular file or did not open.
  struct Handed {
    std::size_t index = 0;
    std::optional<Verdict> verdict;
  };

  // Of the entries (which, with their folders, stay as they are while the
  // reader lives), only those wanted are opened; window is how many may be
  // held open ahead at most, across folders.
  EntriesInOrder(std::span<const FolderEntry> names, Wanted wanted, std::size_t window, Looker look)
      : names_(names),
        wanted_(std::move(wanted)),
        look_(std::move(look)),
        window_(std::max<std::size_t>(window, 1)),
        ring_(1) {}

  // The next wanted entry in listing order, looked at; nothing after the last.
  std::optional<Handed> next() {
    fill();
    if (count_ == 0) return std::nullopt;
    if (reader_) reader_->send();
    Pending& first = at(0);
    while (first.state == State::requested || first.state == State::fetching) {
      const auto slot = reader_->next_arrival();
      if (!slot) {
        first.state = State::to_open;  // never so: it is in flight
        break;
      }
      take_arrival(*slot);
    }
    if (first.state == State::to_open) make_room_for_first();
    if (first.state == State::arrived) examine(first, Wait::always, std::nullopt);
    Handed handed{first.entry, std::move(first.verdict)};
    head_ = (head_ + 1) & (ring_.size() - 1);
    --count_;
    return handed;
  }

 private:
  // Asked for ahead and not arrived yet; arrived, and to be looked at at its
  // turn (its reads announced); a read further in asked for and not there
  // yet; to be opened at its turn; done.
  enum class State { requested, arrived, fetching, to_open, decided };
  struct Pending {
    std::size_t entry = 0;
    std::optional<ReadFile> file;
    // Its first bytes, where they were read ahead.
    std::span<const std::uint8_t> first;
    State state = State::arrived;
    int fetches = 0;
    std::optional<Verdict> verdict;
  };

  // A header has only so many places beyond its first bytes; an entry whose
  // bytes keep leaving memory before it is looked at again is looked at at its
  // turn instead.
  static constexpr int kMostFetches = 4;
  // Warm, the first looks each tell whether the disk is cold, and then one
  // in every kProbeEvery.
  static constexpr std::size_t kProbeAll = 32;
  static constexpr std::size_t kProbeEvery = 8;

  Pending& at(std::size_t k) { return ring_[(head_ + k) & (ring_.size() - 1)]; }
  // Whether the disk is cold enough to read ahead: twice, and for at least
  // one look in sixteen of those that could tell, a file's first bytes were
  // not in memory. Only the
  // first bytes tell: in a warm folder a read further into a file that was
  // read through (copied there, say) meets a page the system marked for its
  // own read-ahead, which a read that may not wait is refused, and reading
  // ahead through the queue there would cost every later file more than
  // waiting for that page costs.
  bool cold() const { return first_bytes_missed_ >= 2 && first_bytes_missed_ * 16 >= probes_; }
  // Whether the next look may not wait for the file's first bytes.
  bool probing() const { return opened_ < kProbeAll || opened_ % kProbeEvery == 0; }
  std::size_t window() const { return reader_ ? window_ : 1; }

  // Takes the next wanted names into the window, asking for each ahead once
  // there is a reader; without one, a name is opened and looked at at once,
  // and the reader made the first time a look would wait.
  void fill() {
    for (; count_ < window() && next_ < names_.size(); ++next_) {
      const FolderEntry& named = names_[next_];
      if (!wanted_(named.name)) continue;
      const std::size_t slot = (head_ + count_++) & (ring_.size() - 1);
      Pending& pending = ring_[slot];
      // Each member set again, not the whole slot made anew: this is done
      // for every entry, and a slot handed out holds no file and no verdict.
      pending.file.reset();
      pending.verdict.reset();
      pending.first = {};
      pending.state = State::arrived;
      pending.fetches = 0;
      pending.entry = next_;
      if (reader_) {
        pending.state = State::requested;
        reader_->request(slot, *named.folder, named.name);
        continue;
      }
      pending.file = named.folder->open_file(named.name);
      if (!pending.file) {
        pending.state = State::decided;
        continue;
      }
      const bool probe = probing();
      ++opened_;
      if (!probe) {
        examine(pending, Wait::always, std::nullopt);
        continue;
      }
      ++probes_;
      if (examine(pending, Wait::beyond_first_bytes, std::nullopt) == Waited::for_first_bytes)
        ++first_bytes_missed_;
      if (cold() && window_ > 1) start_reading_ahead();
    }
  }

  // The window's room, made only now: warm, one slot serves entry after
  // entry. Its size is a power of two, so that a slot is found by a mask.
  void start_reading_ahead() {
    std::vector<Pending> ring(std::bit_ceil(window_));
    for (std::size_t k = 0; k < count_; ++k) ring[k] = std::move(at(k));
    ring_ = std::move(ring);
    head_ = 0;
    reader_.emplace(ring_.size());
  }

  // Looks at one opened entry; the file is let go the moment the verdict is
  // in. Where the look would wait, the bytes are asked for through the reader
  // for an entry read ahead (slot), and announced otherwise.
  enum class Waited { no, for_first_bytes, further_in };
  Waited examine(Pending& pending, Wait wait_for, std::optional<std::size_t> slot) {
    Look look = look_(*pending.file, pending.first, wait_for);
    if (const WouldWait* wait = std::get_if<WouldWait>(&look)) {
      const Waited waited = wait->offset == 0 ? Waited::for_first_bytes : Waited::further_in;
      pending.state = State::arrived;
      if (slot && pending.fetches < kMostFetches) {
        ++pending.fetches;
        if (reader_->fetch(*slot, *pending.file, wait->offset, wait->length)) {
          pending.state = State::fetching;
        }
      } else {
        pending.file->announce(wait->offset, wait->length);
      }
      return waited;
    }
    pending.state = State::decided;
    pending.verdict = std::get<Verdict>(std::move(look));
    pending.file.reset();
    return Waited::no;
  }

  // Takes what arrived for an entry read ahead: its file and first bytes, or
  // the bytes further in that were fetched for it; and looks at it at once
  // where it can.
  void take_arrival(std::size_t slot) {
    Pending& pending = ring_[slot];
    if (pending.state == State::fetching) {
      examine(pending, Wait::never, slot);
      return;
    }
    pending.file = reader_->take_file(slot);
    if (!pending.file) {
      pending.state = reader_->open_failed(slot) ? State::to_open : State::decided;
      return;
    }
    pending.state = State::arrived;
    if (const auto first = reader_->first_bytes(slot)) {
      pending.first = *first;
      examine(pending, Wait::never, slot);
    }
  }

  // The entry whose turn it is could not be opened ahead. What is in flight
  // comes in, and the files held ahead of it are let go, to be opened again at
  // their turns, so that it has the room that looking at file after file would
  // give it.
  void make_room_for_first() {
    while (const auto slot = reader_->next_arrival()) take_arrival(*slot);
    for (std::size_t k = 1; k < count_; ++k) {
      if (at(k).file) {
        at(k).file.reset();
        at(k).state = State::to_open;
      }
    }
    Pending& first = at(0);
    const FolderEntry& named = names_[first.entry];
    first.file = named.folder->open_file(named.name);
    first.first = {};
    first.state = first.file ? State::arrived : State::decided;
  }

  std::span<const FolderEntry> names_;
  [[no_unique_address]] Wanted wanted_;
  Looker look_;
  std::size_t window_;
  std::vector<Pending> ring_;
  std::size_t head_ = 0;   // the slot of the entry whose turn it is
  std::size_t count_ = 0;  // entries in the window from head_ on
  std::size_t next_ = 0;   // the next name to look at
  // Made once the looks show the disk cold.
  std::optional<ReadAhead> reader_;
  std::size_t opened_ = 0;  // entries opened and looked at without the reader
  std::size_t probes_ = 0;  // of those, the looks that could tell a cold disk
  std::size_t first_bytes_missed_ = 0;
};

// The verdict's type from what the look gives.
template <class Wanted, class Looker>
EntriesInOrder(std::span<const FolderEntry>, Wanted, std::size_t, Looker) -> EntriesInOrder<
    std::variant_alternative_t<
        0, std::invoke_result_t<Looker&, ReadFile&, std::span<const std::uint8_t>, Wait>>,
    Looker, Wanted>;

}  // namespace platform
