#include "text/windows_names.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace text {
namespace {

TEST(NameKeyTest, LettersOfOneNameInAnyCaseShareAKey) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case kCases[] = {
      {"IMG_0001.JPG", "img_0001.jpg", true},
      {"Cat.jpg", "CAT.JPG", true},
      {"\xC3\x89.jpg", "\xC3\xA9.jpg", true},                                  // É, é
      {"\xCE\xA3\xCE\xBF\xCF\x86.jpg", "\xCF\x83\xCE\xBF\xCF\x86.jpg", true},  // Σοφ, σοφ
      {"\xCF\x82.jpg", "\xCF\x83.jpg", true},  // final and plain sigma
      {"\xD0\x96.jpg", "\xD0\xB6.jpg", true},  // Ж, ж
      {"I.jpg", "\xC4\xB1.jpg", true},         // Windows upper-cases the dotless i to I
      {"\xC5\xBF.jpg", "S.jpg", true},         // the long s
      {"\xE2\x84\xAA.jpg", "k.jpg", true},     // the Kelvin sign
      {"\xF0\x90\x90\x80.jpg", "\xF0\x90\x90\xA8.jpg", true},  // Deseret, beyond 16 bits
      {"a.jpg", "b.jpg", false},
      {"\xC3\xA9.jpg", "e.jpg", false},   // an accent is no case
      {"\xC3\x9F.jpg", "ss.jpg", false},  // simple folding only
      {"\xFF.jpg", "\xFE.jpg", false},    // bytes that are no UTF-8 stay apart
  };
  for (const Case& c : kCases) EXPECT_EQ(same_name(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(WindowsNameTest, NamesWindowsCannotHoldAreMadeOnesItCan) {
  struct Case {
    std::string name;
    std::string held;
  };
  const Case kCases[] = {
      {"IMG_0001.JPG", "IMG_0001.JPG"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x80\x94 plage.jpg", "\xC3\xA9t\xC3\xA9 \xE2\x80\x94 plage.jpg"},
      {"a:b.jpg", "a_b.jpg"},
      {"what?.jpg", "what_.jpg"},
      {"<>:\"/\\|?*.jpg", "_________.jpg"},
      {std::string("tab\there\x01\x1F.jpg"), "tab_here__.jpg"},
      {"photo.jpg.", "photo.jpg"},
      {"photo.jpg . .", "photo.jpg"},
      {"...", "_"},
      {"bad\xFF\xC3.jpg", "bad__.jpg"},
      {"\xED\xA0\x80.jpg", "___.jpg"},  // a surrogate written as UTF-8
      {"CON.jpg", "CON_.jpg"},
      {"con.HEIC.jpg", "con_.HEIC.jpg"},
      {"nul", "nul_"},
      {"Aux .jpg", "Aux_ .jpg"},
      {"COM1.jpg", "COM1_.jpg"},
      {"lpt9.bmp", "lpt9_.bmp"},
      {"COM\xC2\xB9.jpg", "COM\xC2\xB9_.jpg"},
      {"COM0.jpg", "COM0.jpg"},
      {"CONSOLE.jpg", "CONSOLE.jpg"},
      {"LPT10.jpg", "LPT10.jpg"},
      {"xCON.jpg", "xCON.jpg"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(windows_name(c.name), c.held) << c.name;
    // A name that is fine stays so.
    EXPECT_EQ(windows_name(c.held), c.held) << c.held;
  }
}

TEST(WindowsNameTest, LongNamesLoseTheEndOfTheirStemAndKeepTheirExtension) {
  const std::string long_stem(251, 'a');
  // 251 + ".jpg" fits; 251 + ".HEIC.jpg" does not.
  EXPECT_EQ(windows_name(long_stem + ".jpg"), long_stem + ".jpg");
  const std::string cut = windows_name(long_stem + ".HEIC.jpg");
  EXPECT_EQ(cut, long_stem + ".jpg");  // ".HEIC" is the end of the stem
  EXPECT_EQ(cut.size(), 255u);

  // Counted in bytes on Linux, in UTF-16 units on Windows; a character is
  // never cut in two.
  std::string wide;
  for (int i = 0; i < 200; ++i) wide += "\xC3\xA9";  // 400 bytes, 200 units
  const std::string in_bytes = windows_name(wide + ".jpg", {255, 255});
  EXPECT_EQ(in_bytes, wide.substr(0, 250) + ".jpg");
  EXPECT_EQ(windows_name(wide + ".jpg", {255, static_cast<std::size_t>(-1)}), wide + ".jpg");
  std::string astral;
  for (int i = 0; i < 130; ++i) astral += "\xF0\x9F\x93\xB7";  // 130 cameras, 260 units
  const std::string in_units = windows_name(astral + ".jpg", {255, static_cast<std::size_t>(-1)});
  EXPECT_EQ(in_units, astral.substr(0, 125 * 4) + ".jpg");

  // An extension too long to keep leaves the name cut as a whole.
  EXPECT_EQ(windows_name("a." + std::string(300, 'x')), "a." + std::string(253, 'x'));
  // A cut that ends in a dot or a space loses those too.
  EXPECT_EQ(windows_name(std::string(254, 'b') + " ." + std::string(300, 'x')),
            std::string(254, 'b'));
}

TEST(NumberedNameTest, TheNumberGoesBeforeTheExtensionAndFits) {
  EXPECT_EQ(numbered_name("IMG_0001.jpg", 2), "IMG_0001 (2).jpg");
  EXPECT_EQ(numbered_name("IMG_0001.HEIC.jpg", 12), "IMG_0001.HEIC (12).jpg");
  EXPECT_EQ(numbered_name("notes", 3), "notes (3)");
  EXPECT_EQ(numbered_name(".jpg", 2), ".jpg (2)");
  const std::string full = std::string(251, 'a') + ".jpg";
  EXPECT_EQ(numbered_name(full, 2), std::string(247, 'a') + " (2).jpg");
}

std::string utf8(char32_t x) {
  std::string s;
  if (x < 0x80) {
    s.push_back(static_cast<char>(x));
  } else if (x < 0x800) {
    s = {static_cast<char>(0xC0 | (x >> 6)), static_cast<char>(0x80 | (x & 0x3F))};
  } else if (x < 0x10000) {
    s = {static_cast<char>(0xE0 | (x >> 12)), static_cast<char>(0x80 | ((x >> 6) & 0x3F)),
         static_cast<char>(0x80 | (x & 0x3F))};
  } else {
    s = {static_cast<char>(0xF0 | (x >> 18)), static_cast<char>(0x80 | ((x >> 12) & 0x3F)),
         static_cast<char>(0x80 | ((x >> 6) & 0x3F)), static_cast<char>(0x80 | (x & 0x3F))};
  }
  return s;
}

// The code points of one file of the Unicode Character Database and the one
// each maps to in the field of that number, where the row holds one.
std::map<char32_t, char32_t> mappings(const char* path, int field_number,
                                      bool (*row_counts)(const std::vector<std::string>&)) {
  std::map<char32_t, char32_t> found;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    std::vector<std::string> fields;
    std::istringstream row(line.substr(0, line.find('#')));
    for (std::string field; std::getline(row, field, ';');) fields.push_back(field);
    if (static_cast<int>(fields.size()) <= field_number || !row_counts(fields)) continue;
    const std::string& to = fields[static_cast<std::size_t>(field_number)];
    if (to.find_first_not_of(' ') == std::string::npos) continue;
    found[static_cast<char32_t>(std::stoul(fields[0], nullptr, 16))] =
        static_cast<char32_t>(std::stoul(to, nullptr, 16));
  }
  return found;
}

// The whole table, against the Unicode Character Database where the machine
// has it (Debian's unicode-data): every letter has the key of its simple case
// folding and of its simple upper case, so no two names that Unicode or
// Windows take for one get two keys.
TEST(NameKeyTest, EveryLetterHasTheKeyOfItsFoldingAndOfItsUpperCase) {
  const auto folding =
      mappings("/usr/share/unicode/CaseFolding.txt", 2,
               [](const std::vector<std::string>& f) { return f[1] == " C" || f[1] == " S"; });
  const auto upper = mappings("/usr/share/unicode/UnicodeData.txt", 12,
                              [](const std::vector<std::string>&) { return true; });
  if (folding.empty() || upper.empty()) GTEST_SKIP() << "no Unicode Character Database here";
  EXPECT_GT(folding.size(), 1400u);
  EXPECT_GT(upper.size(), 1400u);
  for (const auto* table : {&folding, &upper}) {
    for (const auto& [c, to] : *table) {
      EXPECT_TRUE(same_name(utf8(c), utf8(to))) << std::hex << static_cast<unsigned>(c);
    }
  }
  // And the key is the folding wherever Windows' table joins no further
  // letter to it.
  EXPECT_EQ(name_key(utf8(0x00C9)), utf8(0x00E9));
  EXPECT_EQ(name_key(utf8(0x0130)), utf8(0x0130));
}

}  // namespace
}  // namespace text
