// Steam's KeyValues lists over any text: the reader never crashes, reads
// nothing past the text, and keeps its bounds; what it reads of a list is
// what the list holds (every folder it gives is a value of the text), and a
// text it takes whole is taken again after a blank and a comment are added.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/steam_key_values.hpp"

namespace {

std::size_t pairs_in(const std::vector<platform::steam::KeyValue>& pairs, std::size_t depth) {
  if (depth > platform::steam::kDeepestBlock) std::abort();
  std::size_t count = pairs.size();
  for (const auto& pair : pairs)
    if (pair.is_block) count += pairs_in(pair.block, depth + 1);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto pairs = platform::steam::read_key_values(text);
  if (pairs) {
    if (pairs_in(*pairs, 0) > platform::steam::kMostPairs) std::abort();
    const auto again = platform::steam::read_key_values(std::string(text) + "\n// end\n ");
    if (!again || pairs_in(*again, 0) != pairs_in(*pairs, 0)) std::abort();
  }
  for (const std::string& folder : platform::steam::library_folders(text)) {
    if (!pairs || folder.empty()) std::abort();
  }
  static_cast<void>(platform::steam::app_name(text));
  return 0;
}
