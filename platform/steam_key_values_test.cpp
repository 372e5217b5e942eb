/*
 * Checks the KeyValues reader through its three public functions, on texts written out in the
 * tests or built up by loops. Well-formed texts must give exact strings in order, and damaged or
 * oversized ones must give nothing, even where a usable path or name came before the damage.
 */
#include "platform/steam_key_values.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::steam {
namespace {

TEST(SteamKeyValuesTest, LibraryFoldersAsSteamWritesThem) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> folders;
  };
  // The text with a NUL byte is given its length, 36, because a string made from the bare literal
  // would stop at that byte.
  const Case kCases[] = {
      {"today's form, two libraries",
       "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/u/.local/share/Steam\"\n"
       "\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"270807722\"\n\t\t}\n\t}\n"
       "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/games/SteamLibrary\"\n\t}\n}\n",
       {"/home/u/.local/share/Steam", "/mnt/games/SteamLibrary"}},
      {"the older form: numbered values beside other keys",
       "\"LibraryFolders\"\r\n{\r\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\r\n"
       "\t\"ContentStatsID\"\t\t\"-123\"\r\n\t\"1\"\t\t\"/media/disk/Steam\"\r\n}\r\n",
       {"/media/disk/Steam"}},
      {"escapes, comments, bare tokens and a condition",
       "// written by Steam\nlibraryfolders {\n  \"0\" { path \"/mnt/with \\\"quotes\\\" and "
       "\\\\\" "
       "[$LINUX] }\n  1 { \"PATH\" \"/mnt/two\" } // trailing\n}",
       {"/mnt/with \"quotes\" and \\", "/mnt/two"}},
      {"an entry without a path, an empty path, a key that is no number",
       "\"libraryfolders\" { \"0\" { \"label\" \"x\" } \"1\" { \"path\" \"\" } "
       "\"contentstatsid\" { \"path\" \"/not/a/library\" } }",
       {}},
      {"an empty file", "", {}},
      {"no list at all", "\"something\" { \"0\" \"/x\" }", {}},
      {"an unclosed quote", "\"libraryfolders\" { \"0\" { \"path\" \"/mnt/games", {}},
      {"an unclosed block", "\"libraryfolders\" { \"0\" { \"path\" \"/mnt/games\" }", {}},
      {"a closing brace too many", "\"libraryfolders\" { \"0\" \"/a\" } }", {}},
      {"a key without its value", "\"libraryfolders\" { \"0\" { \"path\" } }", {}},
      {"a value where a key is", "{ \"0\" \"/a\" }", {}},
      {"a NUL byte inside a path",
       std::string("libraryfolders { 0 { path \"/a\0b\" } }", 36),
       {std::string("/a\0b", 4)}},
  };
  for (const auto& c : kCases) EXPECT_EQ(library_folders(c.text), c.folders) << c.name;
}

TEST(SteamKeyValuesTest, HostileSizesAreRefusedNotFollowed) {
  // Blocks deeper than the bound, as a crafted file would nest them.
  std::string deep;
  // At six bytes a block this is 600,000 bytes, well under the text bound, so it is the depth
  // bound that stops the reader at the 33rd block.
  for (std::size_t i = 0; i < 100000; ++i) deep += "\"k\" { ";
  EXPECT_FALSE(read_key_values(deep));
  std::string at_bound;
  for (std::size_t i = 0; i < kDeepestBlock; ++i) at_bound += "k { ";
  for (std::size_t i = 0; i < kDeepestBlock; ++i) at_bound += "} ";
  EXPECT_TRUE(read_key_values(at_bound));
  // One block around the 32 makes 33, with every brace still closed, so only the depth can be the
  // reason for refusal.
  EXPECT_FALSE(read_key_values("k { " + at_bound + "}"));

  // More pairs than the bound, and a text larger than the bound.
  std::string many = "libraryfolders {";
  // The loop writes 65,537 pairs of five bytes each, about 320 KiB, so the number of pairs is
  // passed long before the size. The enclosing block counts as a pair too.
  for (std::size_t i = 0; i <= kMostPairs; ++i) many += " 1 /x";
  many += " }";
  EXPECT_FALSE(read_key_values(many));
  // The paths read before the bound was passed are dropped, not returned as a shorter list.
  EXPECT_TRUE(library_folders(many).empty());
  // Blanks alone would parse as a text without pairs, so only the size check can refuse this.
  EXPECT_FALSE(read_key_values(std::string(kLargestText + 1, ' ')));
}

TEST(SteamKeyValuesTest, AppNameFromItsManifest) {
  EXPECT_EQ(app_name("\"AppState\"\n{\n\t\"appid\"\t\t\"1234560\"\n\t\"name\"\t\t\"Lumetra\"\n}\n"),
            "Lumetra");
  EXPECT_EQ(app_name("\"AppState\" { \"appid\" \"1\" }"), std::nullopt);
  EXPECT_EQ(app_name("\"AppState\" { \"name\" \"\" }"), std::nullopt);
  // The name is complete here, but the block is never closed, and that refuses the whole text.
  EXPECT_EQ(app_name("\"AppState\" { \"name\" \"x\""), std::nullopt);
  EXPECT_EQ(app_name("\"Other\" { \"name\" \"x\" }"), std::nullopt);
}

}  // namespace
}  // namespace platform::steam
