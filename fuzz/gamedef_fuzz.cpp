// The game definition update over any file text and any folder: it never
// crashes, and an added folder changes the list line alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/gamedef.hpp"

namespace {

std::size_t count_lines(std::string_view text) {
  std::size_t lines = 0;
  while (!text.empty()) {
    ++lines;
    const auto lf = text.find('\n');
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte says how much of the rest is the folder; the remainder is the file.
  const std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t folder_length = std::min<std::size_t>(data[0], all.size());
  const std::string_view folder = all.substr(0, folder_length);
  const std::string_view text = all.substr(folder_length);

  const game::ListUpdate update = game::add_folder_to_list(text, folder);
  if (update.outcome != game::ListOutcome::added) {
    if (!update.text.empty()) std::abort();
    return 0;
  }
  if (count_lines(update.text) != count_lines(text)) std::abort();
  if (update.text.find(game::quoted_path(folder)) == std::string::npos) std::abort();
  return 0;
}
