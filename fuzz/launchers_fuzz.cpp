// The launchers' settings files (Lutris's and Bottles' YAML, Heroic's JSON)
// over any text: the readers never crash and never throw, and a prefix they
// give is never empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/launcher_settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto game = platform::launcher_settings::lutris_game(text);
      game && game->prefix.empty())
    std::abort();
  static_cast<void>(platform::launcher_settings::bottle_name(text));
  for (const auto& prefix : platform::launcher_settings::heroic_prefixes(text)) {
    if (prefix.empty()) std::abort();
  }
  return 0;
}
