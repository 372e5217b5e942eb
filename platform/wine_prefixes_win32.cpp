// On Windows the game's C: is the system's: there are no prefixes.
#include "platform/wine_prefixes.hpp"

namespace platform {

std::vector<WinePrefix> prefixes_holding(std::string_view) { return {}; }
std::vector<WinePrefix> launcher_prefixes(const std::filesystem::path&) { return {}; }
void settle_wine_prefix(const std::filesystem::path&) {}

}  // namespace platform
