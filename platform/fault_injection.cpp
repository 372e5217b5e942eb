#include "platform/fault_injection.hpp"

#include <array>

namespace platform::faults {
namespace {

// The program has one thread, so plain counters do.
std::array<int, 4> taken_steps{};
Step armed_step = Step::write;
int armed_nth = 0;
void (*open_watcher)() = nullptr;

std::size_t index(Step step) { return static_cast<std::size_t>(step); }

}  // namespace

void arm(Step step, int nth) {
  disarm();
  armed_step = step;
  armed_nth = nth;
}

void disarm() {
  taken_steps = {};
  armed_nth = 0;
}

int taken(Step step) { return taken_steps[index(step)]; }

bool fails(Step step) {
  const int count = ++taken_steps[index(step)];
  return armed_nth > 0 && step == armed_step && count == armed_nth;
}

void watch_opens(void (*watcher)()) { open_watcher = watcher; }

void opened_for_reading() {
  if (open_watcher != nullptr) open_watcher();
}

}  // namespace platform::faults
