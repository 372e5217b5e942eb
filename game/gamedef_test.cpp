/*
 * Pins the quoting of folder paths, the reading back of a list and the adding of a folder to it,
 * with tables of literal text. The exact output of quoted_path is held first, because the other
 * two functions rest on its form: listed_folders undoes it, and add_folder_to_list finds and
 * writes items in it. The update cases share one table of file texts before and after, and each
 * row runs as a test of its own.
 */
#include "game/gamedef.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace game {
namespace {

TEST(QuotedPathTest, WritesPathsAsTheGameReadsThem) {
  struct Case {
    const char* path;
    const char* quoted;
  };
  // Only a path with a single quote and no double one goes into double quotes. With both kinds the
  // outer quotes are single, so the inner single one is escaped and the double ones stand bare.
  // C++ takes one level of backslashes itself: four in an expected literal are two in the text,
  // the escaped form of one. The bytes of "ä" lie above 127 and pass through as they are.
  constexpr Case kCases[] = {
      {"C:/ExtraImages/Cats", "'C:/ExtraImages/Cats'"},
      {"C:/Bob's pictures", "\"C:/Bob's pictures\""},
      {"C:/say \"cheese\"", "'C:/say \"cheese\"'"},
      {"C:/Bob's \"best\"", "'C:/Bob\\'s \"best\"'"},
      {"C:\\ExtraImages\\Cats", "'C:\\\\ExtraImages\\\\Cats'"},
      {"a\tb\nc\rd", "'a\\tb\\nc\\rd'"},
      {"x\x01y\x1f\x7f", "'x\\x01y\\x1f\\x7f'"},
      {"C:/Bilder/Käse", "'C:/Bilder/Käse'"},
      {"", "''"},
  };
  for (const auto& c : kCases) EXPECT_EQ(quoted_path(c.path), c.quoted) << c.path;
}

// The list's items read back: every path quoted_path writes comes back as it
// was, whatever its quotes and escapes; items that are no quoted path, and
// files without a list line, give nothing, never a wrong path.
TEST(ListedFoldersTest, ReadsBackWhatQuotedPathWrote) {
  const std::vector<std::string> paths{"C:/ExtraImages/Cats", "C:/Bob's pictures",
                                       "C:/Bob's \"best\"",   "C:\\ExtraImages\\a,b",
                                       "a\tb\nc\rd",          "x\x01y\x1f\x7f"};
  // The list stands on the second line, behind a byte-order mark and another entry.
  std::string line = "\xEF\xBB\xBFname=Lumetra\r\nimagedirlist=[";
  // The comma after the last path leaves an empty piece when the list is split; it is no quoted
  // path, so six folders come back, not seven.
  for (const std::string& path : paths) line += quoted_path(path) + ",";
  line += "]\r\n";
  EXPECT_EQ(listed_folders(line), paths);

  struct Case {
    const char* text;
    std::vector<std::string> folders;
  };
  // In the "cut" row the backslash takes the closing quote with it, so the "]" counts as quoted
  // and there is no list line; the stray quote after "b" has the same effect. "\x4" has one digit
  // before its closing quote and "\x4g" a wrong second one, so both items are dropped whole.
  // "\x41\q" gives 4 * 16 + 1 = 65, an "A", then "q", as an unknown escape stands for its own
  // character.
  const Case kCases[] = {
      {"imagedirlist=[ 'C:/a' , \"C:/b\" ]", {"C:/a", "C:/b"}},
      {"imagedirlist=[C:/bare,'C:/a',]", {"C:/a"}},
      {"imagedirlist=['C:/cut\\',]", {}},
      {"imagedirlist=['C:/\\x4',]", {}},
      {"imagedirlist=['C:/\\x4g',]", {}},
      {"imagedirlist=['C:/a'b',]", {}},
      {"imagedirlist=['C:/\\x41\\q',]", {"C:/Aq"}},
      {"imagedirlist=[]", {}},
      {"imagedirlist=['C:/a',", {}},
      {"name=Lumetra\r\n", {}},
      {"", {}},
  };
  for (const Case& c : kCases) EXPECT_EQ(listed_folders(c.text), c.folders) << c.text;
}

struct ListCase {
  // Becomes part of the GoogleTest test name, so it must be unique and hold no blanks or
  // punctuation.
  const char* name;
  const char* before;
  const char* folder;
  ListOutcome outcome;
  const char* after;  // the file written when added
};

// Items are compared as written, not as read back: in "ComparesTextExactly" the blank before the
// Dogs item makes it differ from the quoted folder, so the folder is added. One trailing comma is
// dropped before joining, so the bodies 'A','B' and 'A','B', would both become 'A','B','C',
constexpr ListCase kListCases[] = {
    {"AddsAfterTheLastItem",
     "name=Lumetra\r\nimagedirlist=['C:/ExtraImages/Cats',]\r\nsound=on\r\n", "C:/ExtraImages/Dogs",
     ListOutcome::added,
     "name=Lumetra\r\nimagedirlist=['C:/ExtraImages/Cats','C:/ExtraImages/Dogs',]\r\nsound=on\r\n"},
    {"FindsAListedFolder", "imagedirlist=['C:/ExtraImages/Cats',]\r\n", "C:/ExtraImages/Cats",
     ListOutcome::listed, ""},
    {"FindsAListedFolderAmongSeveral", "imagedirlist=['C:/A','C:/B','C:/C',]\n", "C:/B",
     ListOutcome::listed, ""},
    {"SkipsAKeyLineWithoutBracket", "imagedirlist=none\nother=1\nimagedirlist=['C:/A',]\n", "C:/B",
     ListOutcome::added, "imagedirlist=none\r\nother=1\r\nimagedirlist=['C:/A','C:/B',]\r\n"},
    {"ChangesOnlyTheFirstListLine", "imagedirlist=['C:/A',]\nimagedirlist=['C:/Z',]\n", "C:/Z",
     ListOutcome::added, "imagedirlist=['C:/A','C:/Z',]\r\nimagedirlist=['C:/Z',]\r\n"},
    {"KeyInAnotherCaseIsNoListLine", "ImageDirList=['C:/A',]\n", "C:/B", ListOutcome::missing, ""},
    {"KeyNotAtTheStartIsNoListLine", " imagedirlist=['C:/A',]\n", "C:/B", ListOutcome::missing, ""},
    {"NoLinesAtAll", "", "C:/B", ListOutcome::missing, ""},
    {"ListWithoutClosingBracketIsNoListLine", "imagedirlist=['C:/A',\n", "C:/B",
     ListOutcome::missing, ""},
    // The closing bracket is the last one outside quotes, and only the first
    // line with the key and a "[" is ever a candidate.
    {"BracketInsideQuotesDoesNotClose", "imagedirlist=['C:/x]y',\n", "C:/B", ListOutcome::missing,
     ""},
    {"BracketInsideAnItemStaysInIt", "imagedirlist=['C:/x]y',]\n", "C:/B", ListOutcome::added,
     "imagedirlist=['C:/x]y','C:/B',]\r\n"},
    {"ListedItemWithABracket", "imagedirlist=['C:/x]y',]\n", "C:/x]y", ListOutcome::listed, ""},
    {"UnclosedFirstListLineEndsTheSearch", "imagedirlist=['C:/A',\nimagedirlist=['C:/Z',]\n",
     "C:/B", ListOutcome::missing, ""},
    {"TextAfterTheCloseIsKept", "imagedirlist=['C:/A',] # it's mine\n", "C:/B", ListOutcome::added,
     "imagedirlist=['C:/A','C:/B',] # it's mine\r\n"},
    // A byte-order mark at the very start belongs to no line and stays; one
    // anywhere else is text like any other.
    {"ListAfterAByteOrderMarkIsAdded", "\xEF\xBB\xBFimagedirlist=['C:/A',]\nb=2\n", "C:/B",
     ListOutcome::added, "\xEF\xBB\xBFimagedirlist=['C:/A','C:/B',]\r\nb=2\r\n"},
    {"ListAfterAByteOrderMarkIsFound", "\xEF\xBB\xBFimagedirlist=['C:/A',]\r\n", "C:/A",
     ListOutcome::listed, ""},
    {"AFileThatIsOnlyAMarkHasNoList", "\xEF\xBB\xBF", "C:/A", ListOutcome::missing, ""},
    {"AMarkOnALaterLineIsText", "a=1\n\xEF\xBB\xBFimagedirlist=['C:/A',]\n", "C:/B",
     ListOutcome::missing, ""},
    {"KeepsTextBetweenKeyAndBracket", "imagedirlist= list ['C:/A',]\n", "C:/B", ListOutcome::added,
     "imagedirlist= list ['C:/A','C:/B',]\r\n"},
    {"SingleQuoteInPathUsesDoubleQuotes", "imagedirlist=['C:/A',]\n", "C:/Bob's pictures",
     ListOutcome::added, "imagedirlist=['C:/A',\"C:/Bob's pictures\",]\r\n"},
    {"BackslashesAreDoubledAndComparedSo", "imagedirlist=['C:\\\\Pics\\\\Cats',]\n",
     "C:\\Pics\\Cats", ListOutcome::listed, ""},
    {"BackslashesAreDoubledWhenAdded", "imagedirlist=['C:/A',]\n", "C:\\Pics\\Cats",
     ListOutcome::added, "imagedirlist=['C:/A','C:\\\\Pics\\\\Cats',]\r\n"},
    {"ComparesTextExactly", "imagedirlist=['c:/extraimages/cats', 'C:/ExtraImages/Dogs',]\n",
     "C:/ExtraImages/Dogs", ListOutcome::added,
     "imagedirlist=['c:/extraimages/cats', 'C:/ExtraImages/Dogs','C:/ExtraImages/Dogs',]\r\n"},
    {"LfEndingsComeBackAsCrLf", "a=1\nimagedirlist=['C:/A',]\nb=2\n", "C:/B", ListOutcome::added,
     "a=1\r\nimagedirlist=['C:/A','C:/B',]\r\nb=2\r\n"},
    {"LastLineWithoutEndingStaysSo", "a=1\r\nimagedirlist=['C:/A',]", "C:/B", ListOutcome::added,
     "a=1\r\nimagedirlist=['C:/A','C:/B',]"},
    {"EmptyLinesAreKept", "\n\nimagedirlist=['C:/A',]\n\n", "C:/B", ListOutcome::added,
     "\r\n\r\nimagedirlist=['C:/A','C:/B',]\r\n\r\n"},
    // Lists not in the ",]" form lose nothing and come back in it.
    {"ListWithoutTrailingComma", "imagedirlist=['A','B']\n", "C", ListOutcome::added,
     "imagedirlist=['A','B','C',]\r\n"},
    {"EmptyList", "imagedirlist=[]\n", "C:/A", ListOutcome::added, "imagedirlist=['C:/A',]\r\n"},
    {"ListedInListWithoutTrailingComma", "imagedirlist=['A','B']\n", "B", ListOutcome::listed, ""},
    // A comma inside a quoted item does not cut it.
    {"CommaInPathIsFoundListed", "imagedirlist=['C:/Cats, Dogs',]\n", "C:/Cats, Dogs",
     ListOutcome::listed, ""},
    {"CommaInPathIsAdded", "imagedirlist=['C:/A',]\n", "C:/Cats, Dogs", ListOutcome::added,
     "imagedirlist=['C:/A','C:/Cats, Dogs',]\r\n"},
    {"CommaAfterEscapedQuoteInPath", "imagedirlist=['C:/A','C:/a\\'b\",c',]\n", "C:/a'b\",c",
     ListOutcome::listed, ""},
};

// GoogleTest finds this through the namespace of ListCase, so it must stay there; without it a
// failing row is printed as raw bytes.
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class ListUpdateTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListUpdateTest, GivesTheOutcomeAndTheBytes) {
  const ListCase& c = GetParam();
  const ListUpdate update = add_folder_to_list(c.before, c.folder);
  EXPECT_EQ(update.outcome, c.outcome);
  // Checked for every outcome, so a listed or missing result must also leave the text empty.
  EXPECT_EQ(update.text, c.after);
}

// Without the name generator the rows would be numbered, and the numbers shift when a row is put
// in above.
INSTANTIATE_TEST_SUITE_P(GameDefinition, ListUpdateTest, ::testing::ValuesIn(kListCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace game
