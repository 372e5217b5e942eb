/*
 * Tests both ways ExtensionSet::holds decides: by a packed word when a dot lies in the name's last
 * eight bytes, and otherwise by the slower path for long extensions and names without a dot. One
 * test runs a table of names against a set built from two lists, the other covers the empty
 * extension.
 */
#include "installer/extension_set.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace installer {
namespace {

struct Case {
  const char* name;
  bool held;
};

TEST(ExtensionSet, TellsNamesByTheirLastExtensionInAnyCase) {
  const std::vector<std::string> pictures{".jpg", ".jpeg", ".png"};
  // At fourteen bytes, .longextension does not fit a word, so it is kept as a string and matched
  // on the slower path.
  const std::vector<std::string> others{".heic", ".longextension"};
  const ExtensionSet set(pictures, others);
  for (const Case& c : std::initializer_list<Case>{
           {"beach.jpg", true},
           {"BEACH.JPG", true},
           {"Beach.JpEg", true},
           {"IMG_0001.HEIC", true},
           {"archive.jpg.zip", false},
           {"photo.png.jpg", true},
           {"jpg", false},
           {".jpg", true},
           {"beach.jp", false},
           {"beach.jpgx", false},
           {"beach.", false},
           {"", false},
           {"a.b.LongExtension", true},
           {"a.longextensio", false},
           {"a.xlongextension", false},
           {"\xc3\xa9t\xc3\xa9.JPG", true},
           {"beach.j\xc3\xa9g", false},
           // Shorter than a word, a word long, longer; a byte whose low
           // seven bits are a capital letter is no letter.
           {"a.jpg", true},
           {"abc.JPEG", true},
           {"1234.jpeg", true},
           {"IMG_0001.JPG", true},
           {"beach.jp\xc7", false},
           {"beach.JP\x47", true},
           {"beach.jp[", false},
       }) {
    EXPECT_EQ(set.holds(c.name), c.held) << c.name;
  }
}

TEST(ExtensionSet, TheEmptyExtensionStandsForNamesWithoutOne) {
  const std::vector<std::string> extensions{"", ".bmp"};
  const ExtensionSet set(extensions);
  EXPECT_TRUE(set.holds("README"));
  EXPECT_TRUE(set.holds("a_rather_long_name_without_a_dot"));
  EXPECT_TRUE(set.holds("scan.BMP"));
  EXPECT_FALSE(set.holds("scan.jpg"));
  // The dot lies before the last eight bytes, so only the search of the whole name finds it and
  // keeps this from passing as a name without an extension.
  EXPECT_FALSE(set.holds("x.y.verylongextension"));
  const ExtensionSet without(std::vector<std::string>{".bmp"});
  EXPECT_FALSE(without.holds("README"));
}

}  // namespace
}  // namespace installer
