#include "game/gamedef.hpp"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace game {
namespace {

constexpr std::string_view kListKey = "imagedirlist=";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Line {
  std::string_view text;
  bool ended;  // followed by a line ending in the file
};

std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const auto lf = text.find('\n');
    if (lf == std::string_view::npos) {
      lines.push_back({text, false});
      break;
    }
    std::string_view line = text.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back({line, true});
    text.remove_prefix(lf + 1);
  }
  return lines;
}

// Calls at(i) for every character of text that stands outside quotes. A
// quote opens with ' or " and closes with the same character; inside, a
// backslash takes the next character with it.
template <typename At>
void for_each_outside_quotes(std::string_view text, At&& at) {
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else {
      at(i);
    }
  }
}

// The list's items, cut at the commas that stand outside an item's quotes, so
// that a folder whose name holds a comma is still found.
std::vector<std::string_view> split_items(std::string_view body) {
  std::vector<std::string_view> items;
  std::size_t start = 0;
  for_each_outside_quotes(body, [&](std::size_t i) {
    if (body[i] != ',') return;
    items.push_back(body.substr(start, i - start));
    start = i + 1;
  });
  items.push_back(body.substr(start));
  return items;
}

// Where the list line's body lies: between its first "[" and the last "]"
// that stands outside quotes.
struct ListLine {
  std::size_t index;
  std::size_t open;
  std::size_t close;
};

// Only the first line with the key and a "[" is a candidate; without a
// closing bracket it is no list, and no later line is looked at.
std::optional<ListLine> find_list_line(const std::vector<Line>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = lines[i].text;
    if (!text.starts_with(kListKey)) continue;
    const auto open = text.find('[');
    if (open == std::string_view::npos) continue;
    const std::string_view after = text.substr(open + 1);
    std::optional<std::size_t> close;
    for_each_outside_quotes(after, [&](std::size_t at) {
      if (after[at] == ']') close = open + 1 + at;
    });
    if (!close) return std::nullopt;
    return ListLine{i, open, *close};
  }
  return std::nullopt;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path an item quotes, as quoted_path wrote it; nothing for an item that
// is not one quoted text with nothing but blanks around it.
std::optional<std::string> unquoted(std::string_view item) {
  while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
  while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
  if (item.size() < 2 || (item.front() != '\'' && item.front() != '"') ||
      item.back() != item.front()) {
    return std::nullopt;
  }
  const char quote = item.front();
  std::string path;
  for (std::size_t i = 1; i + 1 < item.size(); ++i) {
    const char c = item[i];
    if (c == quote) return std::nullopt;
    if (c != '\\') {
      path.push_back(c);
      continue;
    }
    if (++i + 1 >= item.size()) return std::nullopt;
    switch (const char e = item[i]) {
      case 't':
        path.push_back('\t');
        break;
      case 'n':
        path.push_back('\n');
        break;
      case 'r':
        path.push_back('\r');
        break;
      case 'x': {
        if (i + 3 >= item.size()) return std::nullopt;
        const int high = hex_digit(item[i + 1]);
        const int low = hex_digit(item[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        path.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        break;
      }
      default:
        path.push_back(e);
    }
  }
  return path;
}

}  // namespace

std::vector<std::string> listed_folders(std::string_view file_text) {
  if (file_text.starts_with(kByteOrderMark)) file_text.remove_prefix(kByteOrderMark.size());
  const std::vector<Line> lines = split_lines(file_text);
  const auto list = find_list_line(lines);
  std::vector<std::string> folders;
  if (!list) return folders;
  const std::string_view line = lines[list->index].text;
  const std::string_view body = line.substr(list->open + 1, list->close - list->open - 1);
  for (const std::string_view item : split_items(body)) {
    if (auto path = unquoted(item)) folders.push_back(std::move(*path));
  }
  return folders;
}

std::string quoted_path(std::string_view path) {
  const bool has_single = path.find('\'') != std::string_view::npos;
  const bool has_double = path.find('"') != std::string_view::npos;
  const char quote = (has_single && !has_double) ? '"' : '\'';
  std::string out(1, quote);
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '\\' || ch == quote) {
      out.push_back('\\');
      out.push_back(ch);
    } else if (ch == '\t') {
      out += "\\t";
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (c < 32 || c == 127) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out.push_back(ch);
    }
  }
  out.push_back(quote);
  return out;
}

ListUpdate add_folder_to_list(std::string_view file_text, std::string_view folder) {
  // Editors on Windows may save UTF-8 with a byte-order mark in front. At the
  // very start of the file it belongs to no line, and it goes back as it came.
  const std::string_view mark =
      file_text.starts_with(kByteOrderMark) ? kByteOrderMark : std::string_view();
  file_text.remove_prefix(mark.size());
  const std::vector<Line> lines = split_lines(file_text);
  const auto list = find_list_line(lines);
  if (!list) return {ListOutcome::missing, {}};

  const std::string_view line = lines[list->index].text;
  std::string_view body = line.substr(list->open + 1, list->close - list->open - 1);
  if (body.ends_with(',')) body.remove_suffix(1);
  const std::string item = quoted_path(folder);
  if (!body.empty()) {
    for (const std::string_view listed : split_items(body)) {
      if (listed == item) return {ListOutcome::listed, {}};
    }
  }

  std::string new_line(line.substr(0, list->open + 1));
  if (!body.empty()) {
    new_line += body;
    new_line += ',';
  }
  new_line += item;
  new_line += ",]";
  new_line += line.substr(list->close + 1);

  ListUpdate update{ListOutcome::added, std::string(mark)};
  update.text.reserve(mark.size() + file_text.size() + new_line.size() + lines.size() + 2);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    update.text += (i == list->index) ? std::string_view(new_line) : lines[i].text;
    if (lines[i].ended) update.text += "\r\n";
  }
  return update;
}

}  // namespace game
