/*
 * Holds the process-wide state behind the test seam: step counters with one armed failure, a
 * simulated room, an open watcher and an operation list. Tests set it, and the file layer's calls
 * count against it or append to it. Arming goes through the full reset, but the watcher and the
 * list outlast that and stay until replaced or set to nullptr.
 */
#include "platform/fault_injection.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace platform::faults {
namespace {

// One thread at a time uses the file layer (the copy's own thread works
// while the run's thread waits for it, and hands it back when it ends), so
// plain counters do.
std::array<int, 6> taken_steps{};
Step armed_step = Step::write;
int armed_nth = 0;
Cause armed_cause = Cause::broken;
std::optional<std::uint64_t> room;
bool no_size = false;
void (*open_watcher)() = nullptr;
std::vector<Operation>* operations = nullptr;
std::uint64_t files_made = 0;

// The enumerator's value is the array index, so a seventh Step needs a larger taken_steps.
std::size_t index(Step step) { return static_cast<std::size_t>(step); }

}  // namespace

void arm(Step step, int nth, Cause cause) {
  // This also clears the room limit and sizelessness, so set those after arming.
  disarm();
  armed_step = step;
  armed_nth = nth;
  armed_cause = cause;
}

void disarm() {
  taken_steps = {};
  armed_nth = 0;
  armed_cause = Cause::broken;
  room.reset();
  no_size = false;
}

void make_sizeless(bool sizeless) { no_size = sizeless; }
bool sizeless() { return no_size; }

Cause cause() { return armed_cause; }

void limit_room(std::optional<std::uint64_t> available) { room = available; }

std::optional<std::uint64_t> room_limit() { return room; }

void wrote(std::uint64_t bytes) {
  // Clamped because the count is unsigned: with 10 left, writing 25 leaves 0 instead of wrapping
  // round.
  if (room) *room -= std::min(*room, bytes);
}

void freed(std::uint64_t bytes) {
  if (room) *room += bytes;
}

int taken(Step step) { return taken_steps[index(step)]; }

bool fails(Step step) {
  const int count = ++taken_steps[index(step)];
  // Equality makes the failure happen once: armed with 2, the second call fails and the third
  // passes.
  return armed_nth > 0 && step == armed_step && count == armed_nth;
}

void watch_opens(void (*watcher)()) { open_watcher = watcher; }

void opened_for_reading() {
  if (open_watcher != nullptr) open_watcher();
}

void record(std::vector<Operation>* into) {
  operations = into;
  files_made = 0;
}

bool recording() { return operations != nullptr; }

void did(Operation operation) {
  if (operations != nullptr) operations->push_back(std::move(operation));
}

std::uint64_t made_file() {
  // Numbers start at 1 after record() and advance even when nothing is recorded.
  const std::uint64_t file = ++files_made;
  did({Operation::Kind::make_file, file});
  return file;
}

}  // namespace platform::faults
