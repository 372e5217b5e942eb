// The names the copies of a whole run take in the destination, through the
// scripted port on a real disk: every picture the report counts arrives under
// a name of its own that Windows can hold, and no file of the user's is
// replaced without the question that names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "platform/wide_text.hpp"
#endif

#include "installer/run.hpp"
#include "installer/testing/pictures.hpp"
#include "installer/testing/scripted_run.hpp"
#include "installer/testing/stand_in_fitter.hpp"
#include "platform/fs.hpp"
#include "platform/testing/temp_drive.hpp"
#include "ui/scripted/scripted_toolkit.hpp"

namespace installer {
namespace {

using platform::testing::TempDrive;
using testing::asked;
using testing::files_in;
using testing::jpeg_picture;
using testing::kGamedef;
using testing::numbered_picture;
using testing::Ran;
using testing::run_answering;
using Answer = ui::ScriptedToolkit::Answer;
using Disk = std::map<std::string, std::string>;

const std::string kCompleted =
    "ask Installation process completed.\nYou must still run the Title Registry Builder,\n(Fetch "
    "Title Registry on 2-computer systems)\nand Adjust Titles before you can select the new folder "
    "for Lumetra use | OK";
const std::string kHasFiles =
    "ask Folder already has files!\nIs it ok to store the pictures there? | OK, Cancel";
const std::string kAskDestination =
    "askdir c:\\ExtraImages | Please select/create folder for pictures to be stored on your hard "
    "drive | new allowed";

#ifndef _WIN32
// The names of the pictures of a folder of drive C:, in the order the
// system lists them.
std::vector<std::string> listed(const std::string& folder) {
  return platform::list_folder("C:/" + folder).value_or(std::vector<std::string>{});
}

// Pictures whose names differ only in letter case (a camera card and a phone
// export in one Linux folder) are one name to Windows: each arrives under a
// name of its own, the first listed keeping its name.
TEST(CopyNamesRunTest, CaseTwinsArriveUnderNamesOfTheirOwn) {
  TempDrive drive;
  drive.write("velcon/games/Lumetra.gamedef", kGamedef);
  const std::map<std::string, std::string> sources{{"Cat.jpg", numbered_picture(1)},
                                                   {"cat.jpg", numbered_picture(2)},
                                                   {"CAT.JPG", numbered_picture(3)},
                                                   {"\xC3\x89t\xC3\xA9.jpg", numbered_picture(4)},
                                                   {"\xC3\xA9T\xC3\x89.jpg", numbered_picture(5)}};
  for (const auto& [name, content] : sources) drive.write("Twins/" + name, content);
  const Ran ran = run_answering({"C:/Twins", "OK", "C:/ExtraImages/Dogs", "OK"});
  EXPECT_TRUE(asked(ran, "ask Found 5 useful files totalling about 0.0 MB | OK, Cancel"));
  EXPECT_TRUE(asked(ran, kCompleted));

  // Named in listing order: the first of each name keeps it.
  Disk expected;
  std::map<std::string, int> seen;
  for (const std::string& name : listed("Twins")) {
    const bool cat = name.size() == 7;
    const std::string key = cat ? "cat" : "ete";
    const int n = ++seen[key];
    std::string copy = name;
    if (n > 1) copy.insert(copy.rfind('.'), " (" + std::to_string(n) + ")");
    expected[copy] = sources.at(name);
  }
  EXPECT_EQ(files_in(drive, "ExtraImages/Dogs"), expected);
}

// The picture folder chosen as the destination: each picture is in place
// under its own name, and its twin's copy takes a number beside it; nothing
// of the user's is asked about or replaced.
TEST(CopyNamesRunTest, TwinsCopiedIntoTheirOwnFolderStayAndGainACopy) {
  TempDrive drive;
  drive.write("velcon/games/Lumetra.gamedef", kGamedef);
  drive.write("Twins/Cat.jpg", numbered_picture(1));
  drive.write("Twins/cat.jpg", numbered_picture(2));
  const std::string first = listed("Twins")[0];
  const Ran ran = run_answering({"C:/Twins", "OK", "C:/Twins", "OK", "OK"});
  EXPECT_TRUE(asked(ran, kHasFiles));
  EXPECT_TRUE(asked(ran, kCompleted)) << "no other question";
  EXPECT_EQ(ran.answers_left, 0u);
  Disk expected{{"Cat.jpg", numbered_picture(1)}, {"cat.jpg", numbered_picture(2)}};
  const std::string second = first == "Cat.jpg" ? "cat.jpg" : "Cat.jpg";
  expected[second.substr(0, 3) + " (2).jpg"] = expected.at(second);
  EXPECT_EQ(files_in(drive, "Twins"), expected);
}

// Names the stick or the game cannot hold arrive under names they can, with
// the rest; a name too long for a copy in another format is cut short.
TEST(CopyNamesRunTest, NamesWindowsCannotHoldArriveUnderOnesItCan) {
  TempDrive drive;
  drive.write("velcon/games/Lumetra.gamedef", kGamedef);
  const std::string long_stem(250, 'L');
  drive.write("Odd/a:b.jpg", numbered_picture(1));
  drive.write("Odd/what?.jpg", numbered_picture(2));
  drive.write("Odd/CON.jpg", numbered_picture(3));
  drive.write("Odd/plain.jpg", numbered_picture(4));
  drive.write("Odd/" + long_stem + ".jpg", numbered_picture(5));
  drive.write("Odd/" + long_stem + ".HEIC", testing::other_form_picture("heif"));
  const Ran ran = run_answering({"C:/Odd", "Yes", "OK", "C:/ExtraImages/Dogs", "OK"});
  EXPECT_TRUE(asked(ran, "ask Found 6 useful files totalling about 0.0 MB | OK, Cancel"));
  EXPECT_TRUE(asked(ran, kCompleted));
  const Disk files = files_in(drive, "ExtraImages/Dogs");
  EXPECT_EQ(files.size(), 6u);
  EXPECT_EQ(files.at("a_b.jpg"), numbered_picture(1));
  EXPECT_EQ(files.at("what_.jpg"), numbered_picture(2));
  EXPECT_EQ(files.at("CON_.jpg"), numbered_picture(3));
  EXPECT_EQ(files.at("plain.jpg"), numbered_picture(4));
  EXPECT_EQ(files.at(long_stem + ".jpg"), numbered_picture(5));
  // The HEIC's copy: "<stem>.HEIC.jpg" is too long, and cut short it would
  // be the JPEG's name.
  EXPECT_TRUE(files.contains(std::string(247, 'L') + " (2).jpg"));
}
#endif

// A large picture's copy that keeps its format and a small picture of the
// same name but for its letter case both arrive.
TEST(CopyNamesRunTest, AFittedCopyNeverTakesTheNameOfAPictureBesideIt) {
  TempDrive drive;
  drive.write("velcon/games/Lumetra.gamedef", kGamedef);
  drive.write("Mixed/small.jpg", numbered_picture(1));
  drive.write("Mixed/photo.JPG", jpeg_picture(4032, 3024));
#ifndef _WIN32
  drive.write("Mixed/Photo.jpg", numbered_picture(2));
#endif
  const Ran ran = run_answering({"C:/Mixed", "Yes", "OK", "C:/ExtraImages/Dogs", "OK"});
  EXPECT_TRUE(asked(ran, kCompleted));
  const Disk files = files_in(drive, "ExtraImages/Dogs");
#ifndef _WIN32
  ASSERT_EQ(files.size(), 3u);
  const auto names = listed("Mixed");
  const bool small_first =
      std::ranges::find(names, "Photo.jpg") < std::ranges::find(names, "photo.JPG");
  EXPECT_EQ(files.at(small_first ? "Photo.jpg" : "Photo (2).jpg"), numbered_picture(2));
  EXPECT_TRUE(files.contains(small_first ? "photo (2).JPG" : "photo.JPG"));
#else
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(files.contains("photo.JPG"));
#endif
  EXPECT_EQ(files.at("small.jpg"), numbered_picture(1));
}

// The user's own pictures in the destination, of the copies' names (in any
// letter case) but other bytes, beside one of the very bytes of its copy.
struct UsersFolder {
  TempDrive drive;
  UsersFolder() {
    drive.write("velcon/games/Lumetra.gamedef", kGamedef);
    drive.write("Pics/beach.jpg", numbered_picture(1));
    drive.write("Pics/IMG_0001.jpg", numbered_picture(2));
    drive.write("Pics/same.jpg", numbered_picture(3));
    drive.write("Pics/new.jpg", numbered_picture(4));
    drive.write("Mine/beach.jpg", "the user's own beach");
    drive.write("Mine/img_0001.JPG", "the user's own photo");
    drive.write("Mine/same.jpg", numbered_picture(3));
    drive.write("Mine/notes.txt", "the user's notes");
  }
};

const std::string kReplaceMine =
    "ask 2 pictures in C:/Mine have the same names as pictures to be copied and would be "
    "replaced:\nbeach.jpg\nimg_0001.JPG\nReplace them? | Replace, Keep both, Cancel";
const std::string kReplaceMineReversed =
    "ask 2 pictures in C:/Mine have the same names as pictures to be copied and would be "
    "replaced:\nimg_0001.JPG\nbeach.jpg\nReplace them? | Replace, Keep both, Cancel";

bool asked_to_replace_mine(const Ran& ran) {
  return asked(ran, kReplaceMine) || asked(ran, kReplaceMineReversed);
}

TEST(CopyNamesRunTest, ReplaceReplacesTheNamedPicturesAfterTheQuestion) {
  UsersFolder folder;
  const Ran ran = run_answering({"C:/Pics", "OK", "C:/Mine", "OK", "Replace", "OK"});
  EXPECT_TRUE(asked(ran, kHasFiles));
  EXPECT_TRUE(asked_to_replace_mine(ran));
  EXPECT_EQ(ran.answers_left, 0u);
  EXPECT_EQ(files_in(folder.drive, "Mine"), (Disk{{"beach.jpg", numbered_picture(1)},
                                                  {"img_0001.JPG", numbered_picture(2)},
                                                  {"same.jpg", numbered_picture(3)},
                                                  {"new.jpg", numbered_picture(4)},
                                                  {"notes.txt", "the user's notes"}}));
}

TEST(CopyNamesRunTest, KeepBothKeepsTheUsersPicturesAndASecondRunAsksNothingNew) {
  UsersFolder folder;
  const Ran ran = run_answering({"C:/Pics", "OK", "C:/Mine", "OK", "Keep both", "OK"});
  EXPECT_TRUE(asked_to_replace_mine(ran));
  const Disk kept{
      {"beach.jpg", "the user's own beach"},    {"beach (2).jpg", numbered_picture(1)},
      {"img_0001.JPG", "the user's own photo"}, {"IMG_0001 (2).jpg", numbered_picture(2)},
      {"same.jpg", numbered_picture(3)},        {"new.jpg", numbered_picture(4)},
      {"notes.txt", "the user's notes"}};
  EXPECT_EQ(files_in(folder.drive, "Mine"), kept);

  // The same pictures again: each is there already, under its name or the
  // numbered one, so nothing is asked but whether the folder may be used.
  const Ran again = run_answering({"C:/Pics", "OK", "C:/Mine", "OK"});
  EXPECT_TRUE(asked(again, kHasFiles));
  EXPECT_FALSE(asked_to_replace_mine(again));
  EXPECT_EQ(again.answers_left, 0u);
  EXPECT_EQ(files_in(folder.drive, "Mine"), kept);
}

// While the destination's files of the copies' names are read to compare
// them, the windows are kept alive, a picture at a time.
TEST(CopyNamesRunTest, TheWindowsStayAliveWhileTheFilesAreCompared) {
  UsersFolder folder;
  ui::ScriptedToolkit toolkit({"C:/Pics", "OK", "C:/Mine", "OK", "Cancel", std::nullopt});
  testing::StandInFitter fitter;
  mainer(toolkit, fitter, {});
  const auto& calls = toolkit.calls();
  const auto question = std::ranges::find_if(
      calls, [](const std::string& call) { return call.starts_with("ask 2 pictures in C:/Mine"); });
  ASSERT_NE(question, calls.end());
  const auto asked_at = static_cast<std::size_t>(question - calls.begin());
  // Its four pictures, between "Folder already has files!" and the question.
  EXPECT_GE(toolkit.keep_alives_between(asked_at - 1, asked_at), 4u);
}

TEST(CopyNamesRunTest, CancelOrClosingGoesBackToTheChooserWithNothingCopied) {
  for (const Answer& answer : {Answer("Cancel"), Answer()}) {
    UsersFolder folder;
    Disk before = folder.drive.snapshot();
    before["ExtraImages"] = "<folder>";
    const Ran ran = run_answering({"C:/Pics", "OK", "C:/Mine", "OK", answer, std::nullopt});
    EXPECT_TRUE(asked_to_replace_mine(ran));
    // Back at the chooser, which is then cancelled.
    EXPECT_EQ(std::ranges::count(ran.calls, kAskDestination), 2);
    EXPECT_EQ(ran.calls.back(), "destroy");
    EXPECT_EQ(folder.drive.snapshot(), before);
  }
}

// More than five are counted, and only five named; a name a folder holds is
// never replaced, and is not asked about: the copy takes a number.
TEST(CopyNamesRunTest, TheQuestionNamesFiveAndAFolderIsNeverReplaced) {
  TempDrive drive;
  drive.write("velcon/games/Lumetra.gamedef", kGamedef);
  for (int i = 1; i <= 7; ++i) {
    const std::string name = "p" + std::to_string(i) + ".jpg";
    drive.write("Pics/" + name, numbered_picture(i));
    drive.write("Mine/" + name, "mine " + std::to_string(i));
  }
  drive.write("Pics/folder.jpg", numbered_picture(8));
  drive.make_folder("Mine/FOLDER.JPG");
  const Ran ran = run_answering({"C:/Pics", "OK", "C:/Mine", "OK", "Keep both", "OK"});
  const auto question = std::ranges::find_if(
      ran.calls, [](const std::string& call) { return call.starts_with("ask 7 pictures in"); });
  ASSERT_NE(question, ran.calls.end());
  EXPECT_TRUE(question->ends_with("\nand 2 more\nReplace them? | Replace, Keep both, Cancel"))
      << *question;
  EXPECT_EQ(std::ranges::count(*question, '\n'), 7);
  const Disk files = files_in(drive, "Mine");
  EXPECT_EQ(files.at("folder (2).jpg"), numbered_picture(8));
  EXPECT_EQ(files.at("p3.jpg"), "mine 3");
  EXPECT_EQ(files.at("p3 (2).jpg"), numbered_picture(3));
}

// A name too long for a line of the question keeps its start and its end.
TEST(CopyNamesRunTest, TheQuestionShortensALongName) {
  TempDrive drive;
  drive.write("velcon/games/Lumetra.gamedef", kGamedef);
  const std::string name = std::string(100, 'a') + "\xC3\xA9" + std::string(100, 'b') + ".jpg";
  drive.write("Pics/" + name, numbered_picture(1));
  drive.write("Mine/" + name, "mine");
  const Ran ran = run_answering({"C:/Pics", "OK", "C:/Mine", "OK", "Cancel", std::nullopt});
  EXPECT_TRUE(asked(ran,
                    "ask 1 picture in C:/Mine has the same name as a picture to be copied "
                    "and would be replaced:\n" +
                        std::string(28, 'a') + "..." + std::string(24, 'b') +
                        ".jpg\nReplace it? | Replace, Keep both, Cancel"));
}

// A destination deeper than Windows' old limit of 260 characters: the room
// check, the copies and the game file all reach it. (Read back through the
// program's own file layer: the C++ library's, which the drive's snapshot
// uses, stops at that limit on Windows.)
TEST(CopyNamesRunTest, ADestinationOf300CharactersTakesThePictures) {
  TempDrive drive;
  drive.write("velcon/games/Lumetra.gamedef", kGamedef);
  drive.write("Pics/a.jpg", numbered_picture(1));
  drive.write("Pics/b.jpg", numbered_picture(2));
  std::string deep = "C:/ExtraImages";
  while (deep.size() + 41 < 300) deep += "/" + std::string(40, 'd');
  deep += "/" + std::string(300 - deep.size() - 1, 'e');
  const Ran ran = run_answering({"C:/Pics", "OK", deep, "OK"});
  EXPECT_TRUE(asked(ran, kCompleted));
  EXPECT_EQ(deep.size(), 300u);
  auto names = platform::list_folder(deep).value_or(std::vector<std::string>{});
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(platform::read_file(deep + "/a.jpg"), numbered_picture(1));
  EXPECT_EQ(platform::read_file(deep + "/b.jpg"), numbered_picture(2));
  EXPECT_EQ(platform::read_file("c:/velcon/games/Lumetra.gamedef"),
            "name=Lumetra\r\nimagedirlist=['C:/ExtraImages/Cats','" + deep + "',]\r\nsound=on\r\n");
#ifdef _WIN32
  // The drive's own clean-up cannot reach so deep: the files and folders go
  // by their long forms, the deepest first.
  for (const std::string& name : names)
    ::DeleteFileW(platform::system_path(deep + "/" + name).c_str());
  for (std::string folder = deep; folder.size() > 3; folder.resize(folder.rfind('/')))
    ::RemoveDirectoryW(platform::system_path(folder).c_str());
#endif
}

}  // namespace
}  // namespace installer
