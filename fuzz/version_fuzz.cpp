// The version reader over any bytes: the fast signature scan finds exactly
// what a plain scan finds, and nothing reads past the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "game/version_probe.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::vector<std::size_t> plain;
  static constexpr std::uint8_t kSignature[4] = {0xBD, 0x04, 0xEF, 0xFE};
  for (std::size_t i = 0; i + 4 <= size; ++i) {
    if (std::memcmp(data + i, kSignature, 4) == 0) plain.push_back(i);
  }
  if (game::signature_offsets(bytes) != plain) std::abort();
  if (const auto key = game::highest_version_key(bytes)) {
    if (key->size() != 17 || game::parsver(*key).empty()) std::abort();
  }
  return 0;
}
