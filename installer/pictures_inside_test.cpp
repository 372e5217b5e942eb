// The pictures in the folders inside the chosen one: what the survey finds
// there and in which order, what it never looks into, the question, and whole
// runs through the scripted port that answer it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#endif

#include "installer/pictures_inside.hpp"
#include "installer/survey.hpp"
#include "installer/testing/pictures.hpp"
#include "installer/testing/scripted_run.hpp"
#include "installer/testing/settled.hpp"
#include "platform/fs.hpp"
#include "platform/testing/temp_drive.hpp"

namespace installer {
namespace {

using platform::testing::TempDrive;
using testing::asked;
using testing::files_in;
using testing::jpeg_picture;
using testing::kept;
using testing::kept_inside;
using testing::kGamedef;
using testing::numbered_picture;
using testing::Ran;
using testing::run_answering;
using testing::to_fit;
using testing::to_fit_inside;
using Calls = std::vector<std::string>;

const std::vector<std::string> kWithoutPng{".bmp", ".jpg", ".jpeg"};

// The folders of a folder of drive C: among those given, in listing order.
std::vector<std::string> listed_among(const std::string& folder,
                                      const std::vector<std::string>& among) {
  std::vector<std::string> names;
  for (const std::string& name : platform::list_folder("C:/" + folder).value_or(Calls{})) {
    if (std::ranges::find(among, name) != among.end()) names.push_back(name);
  }
  return names;
}

std::vector<std::string> names_of(const std::vector<Picture>& pictures) {
  std::vector<std::string> names;
  names.reserve(pictures.size());
  for (const Picture& p : pictures) names.push_back(p.name);
  return names;
}

std::vector<std::string> paths_of(const std::vector<LookedInto>& folders) {
  std::vector<std::string> paths;
  paths.reserve(folders.size());
  for (const LookedInto& in : folders) paths.push_back(in.path);
  return paths;
}

// A phone's DCIM folder as it reaches a computer: a picture of its own, two
// camera folders with a name in both and a photo too large, and folders that
// hold no pictures of the user's.
void lay_out_dcim(const TempDrive& drive) {
  drive.write("velcon/games/Lumetra.gamedef", kGamedef);
  drive.write("DCIM/own.jpg", numbered_picture(0));
  drive.write("DCIM/100APPLE/IMG_0001.JPG", numbered_picture(1));
  drive.write("DCIM/100APPLE/IMG_0002.JPG", jpeg_picture(4032, 3024));
  drive.write("DCIM/101APPLE/IMG_0001.JPG", numbered_picture(2));
  drive.write("DCIM/101APPLE/notes.txt", "not a picture");
  for (const char* hidden : {".thumbnails", ".trashed-1700000000-IMG_0003", "@eaDir",
                             "$RECYCLE.BIN", "System Volume Information", "recycle.bin.jpg/.x"}) {
    drive.write(std::string("DCIM/") + hidden + "/IMG_9999.JPG", numbered_picture(9));
  }
  drive.make_folder("DCIM/empty");
}

// The chosen folder's own pictures stay where they were in the result; the
// folders inside give theirs apart, folder after folder in listing order,
// each with its path, the large photo to be fitted among them; the hidden
// ones, the recycle bin and the volume's records give nothing.
TEST(PicturesInsideTest, TheSurveyKeepsTheFoldersInsideApartInListingOrder) {
  TempDrive drive;
  lay_out_dcim(drive);
  const SurveyResult found = survey("C:/DCIM", kWithoutPng);
  EXPECT_EQ(names_of(kept(found)), Calls{"own.jpg"});
  EXPECT_TRUE(to_fit(found).empty());
  const auto order = listed_among("DCIM", {"100APPLE", "101APPLE"});
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(paths_of(found.inside.folders), order);
  EXPECT_EQ(names_of(kept_inside(found)), (Calls{"IMG_0001.JPG", "IMG_0001.JPG"}));
  ASSERT_EQ(to_fit_inside(found).size(), 1u);
  EXPECT_EQ(to_fit_inside(found)[0].name, "IMG_0002.JPG");
  EXPECT_EQ(found.count_inside(), 3u);
  EXPECT_FALSE(found.inside.more);
  EXPECT_EQ(found.bytes_inside(), numbered_picture(1).size() + numbered_picture(2).size());

  // Included, they follow the folder's own, as though they lay in it.
  SurveyResult included = survey("C:/DCIM", kWithoutPng);
  include_inside(included);
  EXPECT_EQ(kept(included).size(), 3u);
  EXPECT_EQ(included.total_bytes, found.total_bytes + found.bytes_inside());
  ASSERT_EQ(to_fit(included).size(), 1u);
  const auto in_100 = listed_among("DCIM/100APPLE", {"IMG_0001.JPG", "IMG_0002.JPG"});
  const std::size_t before_large =
      1 + (order[0] == "101APPLE" ? 1 : 0) + (in_100[0] == "IMG_0001.JPG" ? 1 : 0);
  ASSERT_EQ(included.goodfiles.size(), 4u);
  EXPECT_EQ(included.goodfiles[before_large].settled, Settled::to_fit)
      << "the photo keeps its place after the pictures before it";
  EXPECT_TRUE(included.inside.included);
  EXPECT_FALSE(included.has_fitted_copies());
  EXPECT_EQ(included.path_of("C:/DCIM", included.goodfiles[before_large]),
            "C:/DCIM/100APPLE/IMG_0002.JPG");
}

// Four levels below the chosen folder are looked into, the fifth is not.
TEST(PicturesInsideTest, FourLevelsDownAndNoFurther) {
  TempDrive drive;
  std::string path = "Takeout";
  for (int level = 1; level <= 5; ++level) {
    path += "/" + std::to_string(level);
    drive.write(path + "/at" + std::to_string(level) + ".jpg", numbered_picture(level));
  }
  const SurveyResult found = survey("C:/Takeout", kWithoutPng);
  EXPECT_EQ(names_of(kept_inside(found)), (Calls{"at1.jpg", "at2.jpg", "at3.jpg", "at4.jpg"}));
  EXPECT_EQ(paths_of(found.inside.folders), (Calls{"1", "1/2", "1/2/3", "1/2/3/4"}));
}

// A folder with no folders inside, or none with pictures: nothing to ask.
TEST(PicturesInsideTest, NoPicturesInsideNoQuestion) {
  TempDrive drive;
  drive.write("velcon/games/Lumetra.gamedef", kGamedef);
  drive.write("Flat/a.jpg", numbered_picture(1));
  drive.write("Flat/inner/notes.txt", "no picture");
  const Ran ran = run_answering({"C:/Flat", std::nullopt, std::nullopt});
  for (const std::string& call : ran.calls) {
    EXPECT_EQ(call.find("folders inside"), std::string::npos) << call;
  }
}

TEST(PicturesInsideTest, TheQuestionNamesTheFoldersAndTheCount) {
  // The folders inside, and how many pictures they hold.
  struct Inside {
    PicturesInside folders;
    std::size_t count = 0;
  };
  const auto inside = [](std::size_t pictures, std::vector<std::string> folders, bool more) {
    Inside result{{}, pictures};
    for (std::string& path : folders) result.folders.folders.push_back({nullptr, std::move(path)});
    result.folders.more = more;
    return result;
  };
  const auto question = [](std::string_view source, const Inside& in) {
    return inside_question(source, in.folders, in.count);
  };
  struct Case {
    Inside inside;
    const char* question;
  };
  const Case kCases[] = {
      {inside(1, {"100APPLE"}, false),
       "The folders inside C:/DCIM hold 1 more picture (in 100APPLE).\nInclude it?"},
      {inside(2, {"100APPLE", "101APPLE"}, false),
       "The folders inside C:/DCIM hold 2 more pictures (in 100APPLE and 101APPLE).\nInclude "
       "them?"},
      {inside(7, {"100APPLE", "101APPLE", "102APPLE", "103APPLE", "Camera/raw"}, false),
       "The folders inside C:/DCIM hold 7 more pictures (in 100APPLE, 101APPLE and 3 more)."
       "\nInclude them?"},
      {inside(100'000, {"a", "b", "c"}, true),
       "The folders inside C:/DCIM hold 100000 more pictures (in a, b and 1 more). Only the first "
       "100,000 files in them were looked at; the rest are left out.\nInclude them?"},
  };
  for (const Case& c : kCases) EXPECT_EQ(question("C:/DCIM", c.inside), c.question);
  // Paths inside are written as the source's own path text is.
  EXPECT_EQ(question("C:\\Phone", inside(2, {"DCIM/Camera", "Pictures/Screenshots"}, false)),
            "The folders inside C:\\Phone hold 2 more pictures (in DCIM\\Camera and "
            "Pictures\\Screenshots).\nInclude them?");
}

// "Yes": every picture arrives, flat in the destination, those of one name
// apart in listing order, the large one fitted; the report counts them all.
TEST(PicturesInsideTest, OnYesEveryPictureArrivesFlatUnderANameOfItsOwn) {
  TempDrive drive;
  lay_out_dcim(drive);
  const Ran ran = run_answering({"C:/DCIM", "Yes", "Yes", "OK", "C:/ExtraImages/Phone", "OK"});
  EXPECT_EQ(ran.answers_left, 0u);
  const auto order = listed_among("DCIM", {"100APPLE", "101APPLE"});
  ASSERT_EQ(order.size(), 2u);
  const std::string question = "ask The folders inside C:/DCIM hold 3 more pictures (in " +
                               order[0] + " and " + order[1] + ").\nInclude them? | Yes, No";
  const auto question_at = std::ranges::find(ran.calls, question);
  ASSERT_NE(question_at, ran.calls.end());
  EXPECT_EQ(*std::next(question_at),
            "ask 1 picture is larger than 1600 x 1200.\nMake a copy of it "
            "that fits? | Yes, No")
      << "before the fitting question";
  EXPECT_TRUE(asked(ran, "ask Found 4 useful files totalling about 0.0 MB | OK, Cancel"));
  const auto copies = files_in(drive, "ExtraImages/Phone");
  const bool apple_first = order[0] == "100APPLE";
  EXPECT_EQ(copies.at("own.jpg"), numbered_picture(0));
  EXPECT_EQ(copies.at("IMG_0001.JPG"), numbered_picture(apple_first ? 1 : 2));
  EXPECT_EQ(copies.at("IMG_0001 (2).JPG"), numbered_picture(apple_first ? 2 : 1));
  EXPECT_EQ(copies.count("IMG_0002.JPG"), 1u);
  EXPECT_EQ(copies.size(), 4u);
  EXPECT_EQ(drive.snapshot().at("velcon/games/Lumetra.gamedef"),
            "name=Lumetra\r\nimagedirlist=['C:/ExtraImages/Cats','C:/ExtraImages/Phone',]\r\n"
            "sound=on\r\n");
}

// "No" is the run of a folder with nothing inside it, to the letter, but for
// the question: the same calls, the same disk afterwards; where the folder
// itself holds no pictures, that is "NO GOOD FILES FOUND!".
TEST(PicturesInsideTest, OnNoTheRunIsThatOfTheFolderAlone) {
  for (const bool own : {true, false}) {
    const auto lay_out = [&](const TempDrive& drive, bool inside) {
      drive.write("velcon/games/Lumetra.gamedef", kGamedef);
      if (own) drive.write("DCIM/own.jpg", numbered_picture(0));
      drive.make_folder("DCIM");
      if (inside) {
        drive.write("DCIM/100APPLE/IMG_0001.JPG", numbered_picture(1));
        drive.write("DCIM/101APPLE/IMG_0001.JPG", numbered_picture(2));
      }
    };
    const std::vector<ui::ScriptedToolkit::Answer> answers =
        own ? std::vector<ui::ScriptedToolkit::Answer>{"C:/DCIM", "OK", "C:/ExtraImages/Phone",
                                                       "OK"}
            : std::vector<ui::ScriptedToolkit::Answer>{"C:/DCIM", "OK", std::nullopt};
    Ran without;
    std::map<std::string, std::string> disk_alone;
    {
      TempDrive alone;
      lay_out(alone, false);
      without = run_answering(answers);
      disk_alone = alone.snapshot();
    }

    TempDrive tree;
    lay_out(tree, true);
    std::vector<ui::ScriptedToolkit::Answer> with_no = answers;
    with_no.insert(with_no.begin() + 1, "No");
    Ran with = run_answering(with_no);
    EXPECT_EQ(with.answers_left, 0u);
    const std::string question = "ask The folders inside C:/DCIM hold 2 more pictures (in " +
                                 listed_among("DCIM", {"100APPLE", "101APPLE"})[0] + " and " +
                                 listed_among("DCIM", {"100APPLE", "101APPLE"})[1] +
                                 ").\nInclude them? | Yes, No";
    const auto question_at = std::ranges::find(with.calls, question);
    ASSERT_NE(question_at, with.calls.end());
    with.calls.erase(question_at);
    EXPECT_EQ(with.calls, without.calls);
    if (!own) {
      EXPECT_TRUE(asked(with, "ask NO GOOD FILES FOUND! | OK"));
    }
    auto disk_tree = tree.snapshot();
    for (const char* path : {"DCIM/100APPLE", "DCIM/100APPLE/IMG_0001.JPG", "DCIM/101APPLE",
                             "DCIM/101APPLE/IMG_0001.JPG"}) {
      disk_tree.erase(path);
    }
    EXPECT_EQ(disk_tree, disk_alone);
  }
}

// The destination inside the chosen folder: on the next run it is one of the
// game's picture folders, and is passed over; the copies are not offered
// again.
TEST(PicturesInsideTest, TheGamesPictureFoldersInsideArePassedOver) {
  TempDrive drive;
  lay_out_dcim(drive);
  const Ran first = run_answering({"C:/DCIM", "Yes", "No", "OK", "C:/DCIM/ForGame", "OK"});
  EXPECT_EQ(first.answers_left, 0u);
  EXPECT_EQ(files_in(drive, "DCIM/ForGame").size(), 3u);
  const SurveyResult again = survey("C:/DCIM", kWithoutPng);
  EXPECT_EQ(again.count_inside(), 3u) << "the camera folders' pictures, not their copies";
  for (const LookedInto& in : again.inside.folders) EXPECT_NE(in.path, "ForGame");
}

// Fitted copies in a run with pictures from inside: none of the folders that
// hold the originals may take them.
TEST(PicturesInsideTest, AFolderOfOriginalsInsideCannotTakeTheFittedCopies) {
  TempDrive drive;
  lay_out_dcim(drive);
  const Ran ran = run_answering({"C:/DCIM", "Yes", "Yes", "OK", "C:/DCIM/100APPLE", std::nullopt});
  EXPECT_TRUE(asked(ran,
                    "error Copying pictures | The copies that fit would replace the original "
                    "pictures in this folder.\nPlease choose another folder."));
  EXPECT_EQ(files_in(drive, "DCIM/100APPLE").size(), 2u) << "nothing copied there";
}

// Without fitted copies, a folder whose pictures are in the run may take the
// copies: whichever answer the user gives to the names the copies would take,
// every picture of the run is there afterwards, its bytes under some name,
// and the folder's own pictures are read before anything of theirs is
// replaced.
TEST(PicturesInsideTest, AFolderOfOriginalsAsTheDestinationLosesNoPicture) {
  for (const char* answer : {"Replace", "Keep both"}) {
    TempDrive drive;
    drive.write("velcon/games/Lumetra.gamedef", kGamedef);
    drive.write("DCIM/100APPLE/IMG_0001.JPG", numbered_picture(1));
    drive.write("DCIM/101APPLE/IMG_0001.JPG", numbered_picture(2));
    drive.write("DCIM/101APPLE/IMG_0002.JPG", numbered_picture(3));
    // A file of the user's there that is no picture, of a copy's name: the
    // question always comes. Where 101APPLE is listed first, its IMG_0001.JPG
    // keeps that name too, and its copy would replace 100APPLE's own.
    drive.write("DCIM/100APPLE/IMG_0002.JPG", "not a picture");
    const Ran ran = run_answering({"C:/DCIM", "Yes", "OK", "C:/DCIM/100APPLE", "OK", answer, "OK"});
    EXPECT_EQ(ran.answers_left, 0u);
    EXPECT_TRUE(asked(ran, "ask Found 3 useful files totalling about 0.0 MB | OK, Cancel"));
    const auto there = files_in(drive, "DCIM/100APPLE");
    for (const int n : {1, 2, 3}) {
      EXPECT_EQ(std::ranges::count_if(
                    there, [&](const auto& file) { return file.second == numbered_picture(n); }),
                1)
          << "picture " << n << " after " << answer;
    }
    EXPECT_EQ(files_in(drive, "DCIM/101APPLE").size(), 2u) << "only ever read";
  }
}

// While the survey looks inside, it counts the folders listed, one after the
// other; a folder with nothing inside it gives no count.
TEST(PicturesInsideTest, TheSurveyCountsTheFoldersItLooksInto) {
  TempDrive drive;
  lay_out_dcim(drive);
  drive.write("Flat/a.jpg", numbered_picture(1));
  std::vector<std::pair<std::size_t, std::size_t>> counts;
  const auto count = [&](std::size_t folders, std::size_t files) {
    counts.emplace_back(folders, files);
  };
  survey("C:/Flat", kWithoutPng, {}, count);
  EXPECT_TRUE(counts.empty());
  survey("C:/DCIM", kWithoutPng, {}, count);
  // 100APPLE, 101APPLE, empty and recycle.bin.jpg, the hidden ones not.
  EXPECT_EQ(counts,
            (std::vector<std::pair<std::size_t, std::size_t>>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
}

#ifndef _WIN32
namespace fs = std::filesystem;

// Links are never followed: one back to the chosen folder makes no loop, one
// to a folder elsewhere brings none of its pictures.
TEST(PicturesInsideTest, LinksToFoldersAreNotFollowed) {
  TempDrive drive;
  drive.write("Loop/a.jpg", numbered_picture(1));
  drive.write("Loop/real/b.jpg", numbered_picture(2));
  drive.write("Elsewhere/c.jpg", numbered_picture(3));
  fs::create_directory_symlink("..", drive.native("Loop/back"));
  fs::create_directory_symlink(drive.native("Elsewhere"), drive.native("Loop/real/away"));
  const SurveyResult found = survey("C:/Loop", kWithoutPng);
  EXPECT_EQ(names_of(kept(found)), Calls{"a.jpg"});
  EXPECT_EQ(names_of(kept_inside(found)), Calls{"b.jpg"});
  EXPECT_EQ(paths_of(found.inside.folders), Calls{"real"});
}

// The drive's root chosen: the root of the game's picture folders and the
// suite's folder lie inside it and give nothing; chosen itself, the root of
// the picture folders gives its own pictures, none of the folders inside.
TEST(PicturesInsideTest, TheGamesOwnFoldersGiveNothing) {
  TempDrive drive;
  drive.write("velcon/games/Lumetra.gamedef", kGamedef);
  drive.write("velcon/games/title.jpg", numbered_picture(1));
  drive.write("ExtraImages/Cats/cat.jpg", numbered_picture(2));
  drive.write("ExtraImages/loose.jpg", numbered_picture(3));
  drive.write("Mine/mine.jpg", numbered_picture(4));
  const SurveyResult root = survey("C:/", kWithoutPng);
  EXPECT_EQ(names_of(kept_inside(root)), Calls{"mine.jpg"});
  const SurveyResult pictures = survey("C:/ExtraImages", kWithoutPng);
  EXPECT_EQ(names_of(kept(pictures)), Calls{"loose.jpg"});
  EXPECT_EQ(pictures.count_inside(), 0u);
}

// A process that may hold few files open holds a quarter of them as folders
// inside at most (each included folder stays open for the copy): the first
// ones in order, and the question says there were more.
TEST(PicturesInsideTest, AtMostSoManyFoldersHeldOpen) {
  TempDrive drive;
  for (int k = 0; k < 24; ++k) {
    drive.write("Many/f" + std::to_string(100 + k) + "/p.jpg", numbered_picture(k));
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 64;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(2);
    const SurveyResult found = survey("C:/Many", kWithoutPng);
    ::_exit(found.inside.folders.size() == 16 && found.count_inside() == 16 && found.inside.more
                ? 0
                : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "the limit could not be lowered";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "not 16 folders of the 24, with more said";
}

// Inside, the survey examines at most so many entries, takes the first in
// order and says there were more; the chosen folder's own count not.
TEST(PicturesInsideTest, AtMostSoManyEntriesInside) {
  TempDrive drive;
  drive.write("Huge/own.jpg", numbered_picture(0));
  // A file takes some 65,000 hard links at most.
  for (int k = 0; k < 3; ++k)
    drive.write("Huge/inner/p" + std::to_string(k) + ".jpg", numbered_picture(1));
  const fs::path inner = drive.native("Huge/inner");
  for (std::size_t i = 0; i < kMostEntriesInside; ++i) {
    const fs::path name = inner / ("f" + std::to_string(i) + ".jpg");
    const fs::path target = inner / ("p" + std::to_string(i / 50'000) + ".jpg");
    ASSERT_EQ(::link(target.c_str(), name.c_str()), 0) << i;
  }
  const SurveyResult found = survey("C:/Huge", kWithoutPng);
  EXPECT_EQ(kept(found).size(), 1u);
  EXPECT_EQ(kept_inside(found).size(), kMostEntriesInside);
  EXPECT_TRUE(found.inside.more);
}

// Entries that are no pictures count toward the bound too: a folder of a
// system's own files, under a drive's root, ends the looking, and the
// pictures after it are not reached.
TEST(PicturesInsideTest, EntriesThatAreNoPicturesCountToo) {
  TempDrive drive;
  // A file takes some 65,000 hard links at most.
  for (int k = 0; k < 2; ++k) drive.write("Root/system/n" + std::to_string(k) + ".txt", "text");
  drive.write("Root/system/deeper/picture.jpg", numbered_picture(1));
  const fs::path system = drive.native("Root/system");
  for (std::size_t i = 0; i < kMostEntriesInside; ++i) {
    const fs::path name = system / ("f" + std::to_string(i) + ".txt");
    const fs::path target = system / ("n" + std::to_string(i / 50'000) + ".txt");
    ASSERT_EQ(::link(target.c_str(), name.c_str()), 0) << i;
  }
  const SurveyResult found = survey("C:/Root", kWithoutPng);
  EXPECT_EQ(found.count_inside(), 0u);
  EXPECT_TRUE(found.inside.more);
}
#endif

}  // namespace
}  // namespace installer
