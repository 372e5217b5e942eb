#pragma once

#include <fcntl.h>

namespace platform {

// Opening for reading never waits: a FIFO would block until a writer came,
// and a terminal must not become the program's own.
inline constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

}  // namespace platform
