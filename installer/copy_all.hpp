#pragma once

#include <cstddef>
#include <cstdint>

#include "installer/survey.hpp"
#include "platform/copy_target.hpp"
#include "ui/port.hpp"

namespace installer {

// What copying the run's pictures into a folder came to: the first picture
// that could not be copied and why (none where all went), how many were left
// out because they changed, and how giving the copies their names went.
struct CopiedAll {
  const Picture* failed = nullptr;
  platform::CopyTarget::Copied why = platform::CopyTarget::Copied::failed;
  std::size_t left_out = 0;
  platform::CopyTarget::Finished finished;
};

// Copies every picture into the target, in order, then gives the copies
// their names (the target's finish). The copying runs on a thread of its own
// while the run's thread waits in the toolkit's event loop, so that the
// windows answer the desktop and a screen reader all through a copy onto a
// slow disk; a copy that has not ended within about a second is shown by the
// busy window ("Busy copying pictures...") with how many of how many and
// their megabytes, until it ends. A changed picture is examined again and
// copied as it is now while it is a picture within the limits.
CopiedAll copy_all(ui::MainWindow& root, platform::CopyTarget& into, const SurveyResult& found);

}  // namespace installer
