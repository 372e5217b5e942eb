#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

// Extensions to tell names by, compared without regard to ASCII case: the
// survey asks for every entry of every folder it lists, so an extension is
// packed once into a word, and a name's costs one lowered word and a few
// comparisons rather than a compare with each extension in turn.
class ExtensionSet {
 public:
  // Each extension from its "." on; "" stands for names without one.
  explicit ExtensionSet(std::span<const std::string> extensions);
  ExtensionSet(std::span<const std::string> some, std::span<const std::string> more);

  // Whether the name's extension, from its last "." on, is one of the set.
  bool holds(std::string_view name) const;

 private:
  void add(std::string_view extension);

  bool names_without_one_ = false;
  // Extensions of at most eight bytes, lowered, as words (a name holds no
  // zero byte, so the zeros after a shorter one tell it from a longer one).
  std::vector<std::uint64_t> words_;
  std::vector<std::string> longer_;
};

}  // namespace installer
