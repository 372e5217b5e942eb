#pragma once

// The file layer's seam for tests of its failure paths. Before each step that
// can lose data if it fails unnoticed (writing bytes, flushing them to the
// disk, renaming a finished file into place, closing a written file), the
// layer asks whether the step is to fail; a test arms the n-th step of a kind
// and sees the layer take the same way out as on a real failure. Unarmed, it
// never fails.
namespace platform::faults {

enum class Step { write, flush, rename, close };

// The nth step of that kind from now on (1 for the next) fails, once.
void arm(Step step, int nth);
// Steps of no kind fail; the counts start again.
void disarm();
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
