/*
 * Turns KeyValues text into a tree of pairs and answers two lookups on it. Tokens cuts the text
 * into braces and strings; Reader asks it for one token at a time and calls itself for each nested
 * block, so the text is walked once, front to back. read_key_values gives the tree out only when
 * the whole text has parsed, and the lookups go down it by key and copy out the strings they find.
 */
#include "platform/steam_key_values.hpp"

#include "text/ascii.hpp"

namespace platform::steam {
namespace {

enum class Token { text, open, close, end, damaged };

class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {}

  // The next token; its text in text() where it is one.
  Token next() {
    for (;;) {
      skip_blanks();
      if (at_ >= text_.size()) return Token::end;
      const char c = text_[at_];
      if (c == '{') return ++at_, Token::open;
      if (c == '}') return ++at_, Token::close;
      if (c == '"') return quoted();
      // The character here is no blank, brace or quote, so bare() takes at least one and the loop
      // moves on.
      bare();
      // A platform condition after a value ("[$WIN32]") says where a pair
      // holds; every pair is taken wherever it holds.
      if (token_.size() >= 2 && token_.front() == '[' && token_.back() == ']') continue;
      return Token::text;
    }
  }

  // One buffer serves every token, so the caller must take the text before the following next()
  // overwrites it; moving it out is fine, since quoted() and bare() clear it first.
  std::string& text() { return token_; }

 private:
  static bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

  // Two slashes start a comment only where a token could begin: a bare /mnt//x stays whole,
  // because bare() does not stop at them.
  void skip_blanks() {
    while (at_ < text_.size()) {
      if (blank(text_[at_])) {
        ++at_;
      } else if (text_.substr(at_, 2) == "//") {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else {
        return;
      }
    }
  }

  Token quoted() {
    token_.clear();
    ++at_;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return Token::text;
      // A backslash as the very last character has nothing to escape; it is kept, and the loop
      // then ends without a closing quote, as damaged.
      if (c == '\\' && at_ < text_.size()) {
        const char escaped = text_[at_++];
        switch (escaped) {
          case 'n':
            token_.push_back('\n');
            break;
          case 't':
            token_.push_back('\t');
            break;
          case '\\':
          case '"':
            token_.push_back(escaped);
            break;
          default:
            // An unknown escape keeps its backslash, so "C:\Games" comes out as it was written.
            token_.push_back('\\');
            token_.push_back(escaped);
            break;
        }
        continue;
      }
      token_.push_back(c);
    }
    return Token::damaged;
  }

  void bare() {
    token_.clear();
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (blank(c) || c == '{' || c == '}' || c == '"') break;
      token_.push_back(c);
      ++at_;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string token_;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : tokens_(text) {}

  // The pairs up to the closing brace of a block (inside one) or the end of
  // the text (at the top).
  bool pairs(std::vector<KeyValue>& into, std::size_t depth) {
    for (;;) {
      const Token token = tokens_.next();
      if (token == Token::end) return depth == 0;
      if (token == Token::close) return depth > 0;
      if (token != Token::text) return false;
      // The count runs on through nested blocks, so the bound holds for the whole text and not for
      // each block.
      if (++count_ > kMostPairs) return false;
      KeyValue pair;
      pair.key = std::move(tokens_.text());
      const Token value = tokens_.next();
      if (value == Token::text) {
        pair.value = std::move(tokens_.text());
      } else if (value == Token::open) {
        // Checked before going down, which bounds the recursion: at depth 32 a further block would
        // be the 33rd and is refused.
        if (depth + 1 > kDeepestBlock) return false;
        pair.is_block = true;
        if (!pairs(pair.block, depth + 1)) return false;
      } else {
        return false;
      }
      into.push_back(std::move(pair));
    }
  }

 private:
  Tokens tokens_;
  std::size_t count_ = 0;
};

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The first pair with the key and of the wanted kind; one of the other kind under the same key is
// passed over. The pointer is into pairs and lasts no longer than they do.
const KeyValue* find(const std::vector<KeyValue>& pairs, std::string_view key, bool block) {
  for (const KeyValue& pair : pairs) {
    if (pair.is_block == block && text::equal_ignoring_ascii_case(pair.key, key)) return &pair;
  }
  return nullptr;
}

}  // namespace

std::optional<std::vector<KeyValue>> read_key_values(std::string_view text) {
  if (text.size() > kLargestText) return std::nullopt;
  std::vector<KeyValue> pairs;
  Reader reader(text);
  if (!reader.pairs(pairs, 0)) return std::nullopt;
  return pairs;
}

std::vector<std::string> library_folders(std::string_view libraryfolders_vdf) {
  std::vector<std::string> folders;
  const auto pairs = read_key_values(libraryfolders_vdf);
  if (!pairs) return folders;
  const KeyValue* list = find(*pairs, "libraryfolders", true);
  if (list == nullptr) return folders;
  for (const KeyValue& entry : list->block) {
    // The digits are only looked at, not turned into a number, so a key of any length is fine.
    if (!all_digits(entry.key)) continue;
    if (!entry.is_block) {
      if (!entry.value.empty()) folders.push_back(entry.value);
      continue;
    }
    const KeyValue* path = find(entry.block, "path", false);
    if (path != nullptr && !path->value.empty()) folders.push_back(path->value);
  }
  return folders;
}

std::optional<std::string> app_name(std::string_view app_manifest) {
  const auto pairs = read_key_values(app_manifest);
  if (!pairs) return std::nullopt;
  const KeyValue* state = find(*pairs, "AppState", true);
  if (state == nullptr) return std::nullopt;
  const KeyValue* name = find(state->block, "name", false);
  if (name == nullptr || name->value.empty()) return std::nullopt;
  return name->value;
}

}  // namespace platform::steam
