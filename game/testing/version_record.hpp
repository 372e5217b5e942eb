#pragma once

#include <cstdint>
#include <string>

namespace game::testing {

// A fixed file-information record as a version resource holds it, with the
// given file version and target system (0x40004 is VOS_NT_WINDOWS32).
std::string version_record(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                           std::uint32_t revision, std::uint32_t os = 0x00040004);

}  // namespace game::testing
