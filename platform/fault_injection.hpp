#pragma once

#include <cstdint>
#include <optional>

// The file layer's seam for tests of its failure paths. Before each step that
// can lose data if it fails unnoticed (writing bytes, flushing them to the
// disk, renaming a finished file into place, closing a written file), the
// layer asks whether the step is to fail; a test arms the n-th step of a kind
// and sees the layer take the same way out as on a real failure. Unarmed, it
// never fails.
namespace platform::faults {

enum class Step { write, flush, rename, close };

// Why an armed step fails, as the system would say it: a broken disk, or a
// file system with no room left.
enum class Cause { broken, no_room };

// The nth step of that kind from now on (1 for the next) fails, once, for
// that cause.
void arm(Step step, int nth, Cause cause = Cause::broken);
// Steps of no kind fail; the counts start again; the room is the system's.
void disarm();
// The cause of the step that failed last.
Cause cause();

// The room the layer reports for new files (see room_in): that many bytes
// available, less what the layer wrote since, until disarmed; nothing for
// the system's own answer.
void limit_room(std::optional<std::uint64_t> available);
std::optional<std::uint64_t> room_limit();
// Called by the layer for the bytes of each file it writes.
void wrote(std::uint64_t bytes);
// How many steps of that kind the layer took since it was armed or disarmed.
int taken(Step step);
// Called by the layer before each step: true when this one is to fail.
bool fails(Step step);

// Each time the layer has opened a file for reading, it calls the watcher
// given here (none when nullptr), so that a test can see what the process
// holds open at the moments when it holds the most.
void watch_opens(void (*watcher)());
void opened_for_reading();

}  // namespace platform::faults
