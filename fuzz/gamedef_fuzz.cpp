// The game definition update over any file text and any folder: it never
// crashes, and it gives exactly what a second, plain reading of the list line
// gives: the first line with the key and a "[" is the only candidate, its
// close is the last "]" outside quotes, and only that line changes. The
// list's folders are read back from any text without a crash, and a folder
// written into a list alone is read back as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/gamedef.hpp"

namespace {

struct PlainLine {
  std::string text;
  bool ended = false;
};

// One character at a time, with nothing shared with the program's reading
// but the quoted form of the folder.
game::ListUpdate plain_update(std::string_view file, std::string_view folder) {
  std::string mark;
  if (file.size() >= 3 && file.substr(0, 3) == "\xEF\xBB\xBF") {
    mark = file.substr(0, 3);
    file = file.substr(3);
  }
  std::vector<PlainLine> lines;
  PlainLine current;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\n') {
      if (!current.text.empty() && current.text.back() == '\r') current.text.pop_back();
      current.ended = true;
      lines.push_back(current);
      current = {};
    } else {
      current.text.push_back(file[i]);
    }
  }
  if (!current.text.empty()) lines.push_back(current);

  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n].text;
    if (line.size() < 13 || line.compare(0, 13, "imagedirlist=") != 0) continue;
    const std::size_t open = line.find('[');
    if (open == std::string::npos) continue;
    // Commas and brackets outside quotes, in one pass.
    std::vector<std::size_t> commas;
    std::size_t close = std::string::npos;
    bool quoted = false;
    char quote = 0;
    for (std::size_t j = open + 1; j < line.size(); ++j) {
      const char c = line[j];
      if (quoted) {
        if (c == '\\') {
          ++j;
        } else if (c == quote) {
          quoted = false;
        }
      } else if (c == '\'' || c == '"') {
        quoted = true;
        quote = c;
      } else if (c == ']') {
        close = j;
      } else if (c == ',') {
        commas.push_back(j);
      }
    }
    if (close == std::string::npos) return {};
    std::size_t body_end = close;
    if (body_end > open + 1 && line[body_end - 1] == ',') --body_end;
    const std::string item = game::quoted_path(folder);
    if (body_end > open + 1) {
      std::size_t start = open + 1;
      std::vector<std::size_t> cuts;
      for (const std::size_t comma : commas) {
        if (comma < body_end) cuts.push_back(comma);
      }
      cuts.push_back(body_end);
      for (const std::size_t comma : cuts) {
        if (line.compare(start, comma - start, item) == 0 && comma - start == item.size()) {
          return {game::ListOutcome::listed, {}};
        }
        start = comma + 1;
      }
    }
    std::string changed = line.substr(0, open + 1);
    if (body_end > open + 1) changed += line.substr(open + 1, body_end - open - 1) + ",";
    changed += item + ",]" + line.substr(close + 1);
    game::ListUpdate update{game::ListOutcome::added, mark};
    for (std::size_t k = 0; k < lines.size(); ++k) {
      update.text += k == n ? changed : lines[k].text;
      if (lines[k].ended) update.text += "\r\n";
    }
    return update;
  }
  return {};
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
  const game::ListUpdate expected = plain_update(text, folder);
  if (update.outcome != expected.outcome || update.text != expected.text) std::abort();

  static_cast<void>(game::listed_folders(text));
  static_cast<void>(game::listed_folders(update.text));
  const std::vector<std::string> alone =
      game::listed_folders("imagedirlist=[" + game::quoted_path(folder) + ",]");
  if (alone.size() != 1 || alone[0] != folder) std::abort();
  return 0;
}
