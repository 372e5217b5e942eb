#include "installer/fitted_copies.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "imaging/header_reader.hpp"
#include "imaging/picture_layer.hpp"
#include "installer/copy.hpp"
#include "installer/run.hpp"
#include "installer/testing/pictures.hpp"
#include "installer/testing/stand_in_fitter.hpp"
#include "platform/fault_injection.hpp"
#include "platform/fs.hpp"
#include "platform/path_text.hpp"
#include "platform/temporary_folder.hpp"
#include "platform/testing/temp_drive.hpp"
#include "ui/scripted/scripted_toolkit.hpp"

namespace installer {
namespace {

using platform::testing::TempDrive;
using testing::bmp_picture;
using testing::gif_picture;
using testing::jpeg_picture;
namespace fs = std::filesystem;

const std::vector<std::string> kExtensions{".bmp", ".jpg", ".jpeg"};

// The system's temporary place, moved to a fresh folder of the test's own for
// as long as the object lives: by default one in the place the program would
// take (so on a disk, where the system's is in memory).
class TemporaryPlace {
 public:
  TemporaryPlace()
      : TemporaryPlace(fs::path(platform::TemporaryFolder::place()) /
                       ("vantrel-test-" + unique())) {}
  // At that folder, which is made unless make is false.
  explicit TemporaryPlace(fs::path folder, bool make = true) : folder_(std::move(folder)) {
    if (make) fs::create_directories(folder_);
#ifdef _WIN32
    ::SetEnvironmentVariableW(L"TMP", folder_.wstring().c_str());
    ::SetEnvironmentVariableW(L"TEMP", folder_.wstring().c_str());
#else
    ::setenv("TMPDIR", folder_.c_str(), 1);
#endif
  }
  ~TemporaryPlace() {
#ifdef _WIN32
    ::SetEnvironmentVariableW(L"TMP", nullptr);
    ::SetEnvironmentVariableW(L"TEMP", nullptr);
#else
    ::unsetenv("TMPDIR");
#endif
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  const fs::path& path() const { return folder_; }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
  }

 private:
  static std::string unique() {
    return std::to_string(fs::file_time_type::clock::now().time_since_epoch().count());
  }
  fs::path folder_;
};

// A fitter that also notes how many folders the temporary place holds each
// time it is asked.
class CountingFitter final : public fitting::Fitter {
 public:
  explicit CountingFitter(const TemporaryPlace& place) : place_(place) {}
  std::optional<fitting::Copy> fit(std::span<const std::uint8_t> picture, fitting::Format format,
                                   fitting::Size box, const fitting::CopyForms& forms) override {
    held.push_back(place_.entries());
    return stand_in.fit(picture, format, box, forms);
  }
  std::vector<std::size_t> held;

 private:
  const TemporaryPlace& place_;
  testing::StandInFitter stand_in;
};

TEST(FittedCopiesTest, JoinInListingOrderAndCountTheirOwnSize) {
  TempDrive drive;
  // Enough names that the listing's order is the system's, not the order
  // they were written in.
  std::map<std::string, std::string> files;
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    files["small" + n + ".jpg"] = gif_picture(100, 100) + std::string(i * 10, 's');
    files["large" + n + ".jpg"] = jpeg_picture(4000, static_cast<std::uint16_t>(1000 + 100 * i));
    files["large" + n + ".bmp"] = bmp_picture(1601, 1201 + i);
  }
  files["broken.jpg"] = jpeg_picture(3000, 3000) + "undecodable";
  files["gif.jpg"] = gif_picture(2000, 2000);
  for (const auto& [name, content] : files) drive.write("Mixed/" + name, content);
  const std::map<std::string, std::string> before = drive.snapshot();

  TemporaryPlace place;
  SurveyResult found = survey("C:/Mixed", kExtensions);
  ui::ScriptedToolkit toolkit({"Yes"});
  auto root = toolkit.make_main_window();
  testing::StandInFitter fitter;
  const auto [pictures, folder] = offer_fitted_copies(*root, fitter, found, game::Rules{});
  ASSERT_TRUE(folder);
  // The survey's result is left as the survey found it.
  EXPECT_EQ(found.count_to_fit(), 26u);
  EXPECT_EQ(found.goodfiles.size(), 12u + 26u);
  EXPECT_EQ(pictures.count_to_fit(), 0u);

  std::vector<std::string> expected;
  const auto listing = platform::list_folder("C:/Mixed");
  ASSERT_TRUE(listing);
  for (const std::string& name : *listing) {
    if (name != "broken.jpg") expected.push_back(name);
  }
  ASSERT_EQ(pictures.goodfiles.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Picture& picture = pictures.goodfiles[i];
    EXPECT_EQ(picture.name, expected[i]) << i;
    // The large GIF's copy is a JPEG of its name.
    EXPECT_EQ(picture.folder == pictures.source,
              !expected[i].starts_with("large") && expected[i] != "gif.jpg")
        << expected[i];
    if (picture.folder != pictures.source) {
      // A fitted copy's record is the copy's: its folder, size and format.
      EXPECT_EQ(picture.folder, folder->folder()) << expected[i];
      EXPECT_LE(picture.width, 1600u) << expected[i];
      EXPECT_LE(picture.height, 1200u) << expected[i];
      const auto bytes = platform::read_file(platform::join(folder->path(), picture.name));
      ASSERT_TRUE(bytes) << expected[i];
      EXPECT_EQ(picture.size(), bytes->size()) << expected[i];
    }
  }

  // What the report counts is what the copy stores, byte for byte.
  ASSERT_EQ(platform::create_folders("C:/Dest"), platform::CreateResult::created);
  ASSERT_TRUE(copy_pictures(*root, "C:/Mixed", pictures,
                            Destination{"C:/Dest", platform::Folder::open("C:/Dest")}));
  std::uint64_t stored = 0;
  const imaging::HeaderDrivers& layer = imaging::picture_layer();
  for (const std::string& name : expected) {
    const auto bytes = platform::read_file(platform::join("C:/Dest", name));
    ASSERT_TRUE(bytes) << name;
    stored += bytes->size();
    imaging::MemorySource source(
        {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
    const auto picture = layer.identify(source);
    ASSERT_TRUE(picture) << name;
    EXPECT_LE(picture->header.width, 1600u) << name;
    EXPECT_LE(picture->header.height, 1200u) << name;
  }
  EXPECT_EQ(pictures.total_bytes, stored);
  // The source folder is only read.
  std::map<std::string, std::string> after = drive.snapshot();
  std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("Dest"); });
  EXPECT_EQ(after, before);
}

// The pictures are fitted several at once, and the run comes to the same
// pictures, names, sizes, order and notice as with one at a time.
TEST(FittedCopiesTest, AsManyWorkersAsLikeComeToTheSame) {
  TempDrive drive;
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i);
    drive.write("Mixed/small" + n + ".jpg", gif_picture(100, 100));
    drive.write("Mixed/large" + n + ".jpg",
                jpeg_picture(4000, static_cast<std::uint16_t>(1000 + i)));
    drive.write("Mixed/IMG_" + n + ".HEIC", testing::other_form_picture("heif"));
    drive.write("Mixed/IMG_" + n + ".jpg", bmp_picture(1601, 1201 + i));
  }
  drive.write("Mixed/broken.webp", testing::other_form_picture("webp") + "undecodable");
  TemporaryPlace place;
  struct Outcome {
    std::vector<std::string> names;
    std::vector<std::uint64_t> sizes;
    std::uint64_t total = 0;
    std::vector<std::string> calls;
    bool operator==(const Outcome&) const = default;
  };
  const auto fitted_with = [](unsigned at_once) {
    SurveyResult found = survey("C:/Mixed", kExtensions);
    ui::ScriptedToolkit toolkit({"Yes"});
    auto root = toolkit.make_main_window();
    testing::StandInFitter fitter;
    fitter.at_once = at_once;
    const auto [pictures, folder] = offer_fitted_copies(*root, fitter, found, game::Rules{});
    Outcome outcome;
    for (const Picture& picture : pictures.goodfiles) {
      outcome.names.push_back(picture.name);
      outcome.sizes.push_back(picture.size());
    }
    outcome.total = pictures.total_bytes;
    outcome.calls = toolkit.calls();
    return outcome;
  };
  const Outcome one = fitted_with(1);
  EXPECT_EQ(one.names.size(), 40u);
  EXPECT_NE(std::ranges::find(one.names, "IMG_3.HEIC.jpg"), one.names.end());
  for (const unsigned at_once : {2u, 4u, 16u}) EXPECT_EQ(fitted_with(at_once), one) << at_once;
}

// Pictures that could not be read because the system lacks their decoder
// are told with what it lacks, once for each form.
TEST(FittedCopiesTest, TheNoticeNamesWhatTheSystemLacks) {
  TempDrive drive;
  drive.write("Phone/a.heic", testing::other_form_picture("heif") + "undecodable");
  drive.write("Phone/b.heic", testing::other_form_picture("heif") + "undecodable");
  drive.write("Phone/c.webp", testing::other_form_picture("webp"));
  drive.write("Phone/d.tif", testing::other_form_picture("tiff") + "undecodable");
  TemporaryPlace place;
  SurveyResult found = survey("C:/Phone", kExtensions);
  ui::ScriptedToolkit toolkit({"Yes"});
  auto root = toolkit.make_main_window();
  testing::StandInFitter fitter;
  fitter.missing[fitting::Format::heif] = "HEIC pictures need a decoder.";
  fitter.missing[fitting::Format::webp] = "WebP pictures need a decoder.";
  const auto [pictures, folder] = offer_fitted_copies(*root, fitter, found, game::Rules{});
  ASSERT_TRUE(folder);
  const auto& calls = toolkit.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(),
            "error Fitting pictures | 3 of 4 pictures could not be fitted: they could not be read "
            "as pictures.\nHEIC pictures need a decoder.");
}

TEST(FittedCopiesTest, NoQuestionWithoutPicturesToFit) {
  TempDrive drive;
  drive.write("Gifs/ok.jpg", gif_picture(200, 200));
  drive.write("Gifs/notes.txt", gif_picture(2000, 2000));
  SurveyResult found = survey("C:/Gifs", kExtensions);
  EXPECT_EQ(found.count_to_fit(), 0u);
  ui::ScriptedToolkit toolkit({});
  auto root = toolkit.make_main_window();
  testing::StandInFitter fitter;
  const auto [pictures, folder] = offer_fitted_copies(*root, fitter, found, game::Rules{});
  EXPECT_FALSE(folder);
  EXPECT_EQ(toolkit.calls(), std::vector<std::string>{"create"});
  EXPECT_EQ(fitter.fits_asked, 0);
  EXPECT_EQ(pictures.goodfiles.size(), 1u);
}

// The copies' folder goes when the source loop goes round again, before the
// next one is made, and when the run ends.
TEST(FittedCopiesTest, TheirFolderGoesWithEachPassAndWithTheRun) {
  TempDrive drive;
  drive.write("velcon/games/Lumetra.gamedef", "imagedirlist=[]\r\n");
  drive.write("Big/large.jpg", jpeg_picture(4032, 3024));
  drive.write("Big/wide.bmp", bmp_picture(2000, 1600));
  TemporaryPlace place;
  CountingFitter fitter(place);
  ui::ScriptedToolkit toolkit({"C:/Big", "Yes", "Cancel", "C:/Big", "Yes", "OK", std::nullopt});
  mainer(toolkit, fitter, {});
  EXPECT_EQ(fitter.held, (std::vector<std::size_t>{1, 1, 1, 1}));
  EXPECT_EQ(place.entries(), 0u);
  EXPECT_EQ(toolkit.answers_left(), 0u);
}

// No picture the user said "Yes" for goes missing without a word: wherever
// the copies' place fails them, the run says how many of how many, and why.
struct PlaceCase {
  const char* name;
  // Sets the place up (in the test's own drive); false when this machine
  // cannot.
  bool (*prepare)(const TempDrive& drive, std::optional<TemporaryPlace>& place);
  // The notice, with %s for the place.
  const char* notice;
  std::size_t fitted;
  int fits_asked;
};

const PlaceCase kPlaceCases[] = {
    {"FullPartWay",
     [](const TempDrive& drive, std::optional<TemporaryPlace>& place) {
       place.emplace(drive.native("tmp"));
       platform::faults::arm(platform::faults::Step::write, 2, platform::faults::Cause::no_room);
       return true;
     },
     "1 of 3 pictures could not be fitted: there is no room for it in %s.", 2, 3},
    {"FullFromTheStart",
     [](const TempDrive& drive, std::optional<TemporaryPlace>& place) {
       place.emplace(drive.native("tmp"));
       platform::faults::limit_room(0);
       return true;
     },
     "3 of 3 pictures could not be fitted: there is no room for them in %s.", 0, 0},
    {"RoomForTwoAndAReserve",
     [](const TempDrive& drive, std::optional<TemporaryPlace>& place) {
       place.emplace(drive.native("tmp"));
       const auto room = platform::room_in(drive.native("tmp").string());
       if (!room) return false;
       const std::uint64_t copy =
           testing::stand_in_copy(imaging::Format::jpeg, {1600, 1200}).size();
       platform::faults::limit_room(std::min<std::uint64_t>(64 << 20, room->total / 20) + 2 * copy +
                                    copy / 2);
       return true;
     },
     "1 of 3 pictures could not be fitted: there is no room for it in %s.", 2, 3},
    {"Missing",
     [](const TempDrive& drive, std::optional<TemporaryPlace>& place) {
       place.emplace(drive.native("missing"), false);
       return true;
     },
     "3 of 3 pictures could not be fitted: they could not be stored in %s.", 0, 0},
    {"Unwritable",
     [](const TempDrive& drive, std::optional<TemporaryPlace>& place) {
       drive.make_folder("locked");
       place.emplace(drive.native("locked"), false);
       return drive.make_unwritable("locked");
     },
     "3 of 3 pictures could not be fitted: they could not be stored in %s.", 0, 0},
};

class FittingPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(FittingPlace, WhatCouldNotBeFittedIsTold) {
  const PlaceCase& c = GetParam();
  TempDrive drive;
  for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"}) {
    drive.write(std::string("Photos/") + name, jpeg_picture(4032, 3024));
  }
  drive.write("Photos/small.jpg", gif_picture(640, 480));
  const auto before = drive.snapshot();
  std::optional<TemporaryPlace> place;
  if (!c.prepare(drive, place)) {
    platform::faults::disarm();
    GTEST_SKIP() << "this machine cannot set the place up";
  }
  SurveyResult found = survey("C:/Photos", kExtensions);
  ui::ScriptedToolkit toolkit({"Yes"});
  auto root = toolkit.make_main_window();
  testing::StandInFitter fitter;
  const auto [pictures, folder] = offer_fitted_copies(*root, fitter, found, game::Rules{});
  platform::faults::disarm();

  char notice[512];
  std::snprintf(notice, sizeof notice, c.notice, platform::TemporaryFolder::place().c_str());
  EXPECT_EQ(toolkit.calls().back(), "error Fitting pictures | " + std::string(notice));
  EXPECT_EQ(toolkit.calls().end()[-2], "busy closed") << "the notice comes after the busy window";
  EXPECT_EQ(pictures.goodfiles.size(), 1 + c.fitted);
  EXPECT_EQ(fitter.fits_asked, c.fits_asked);
  std::uint64_t total = 0;
  for (const Picture& picture : pictures.goodfiles) total += picture.size();
  EXPECT_EQ(pictures.total_bytes, total);
  // The fitted copies are really there, each as its record says.
  for (const Picture& picture : pictures.goodfiles) {
    const auto file = picture.folder->open_file(picture.name);
    ASSERT_TRUE(file) << picture.name;
    EXPECT_EQ(file->seen(), picture.seen) << picture.name;
  }
  auto after = drive.snapshot();
  std::erase_if(after, [](const auto& entry) {
    return entry.first.starts_with("tmp") || entry.first.starts_with("locked");
  });
  EXPECT_EQ(after, before) << "the picture folder is only read";
}

INSTANTIATE_TEST_SUITE_P(TemporaryPlace, FittingPlace, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A temporary place inside the picture folder (TMPDIR set there) is passed
// over for the next one, so the picture folder is never written, not even
// while the copies are held.
TEST(FittedCopiesTest, ATemporaryPlaceInsideThePictureFolderIsNotUsed) {
  TempDrive drive;
  for (const char* name : {"p1.jpg", "p2.jpg"}) {
    drive.write(std::string("Photos/") + name, jpeg_picture(4032, 3024));
  }
  drive.write("Photos/small.jpg", gif_picture(640, 480));
  for (const char* inside : {"Photos/tmp", "Photos/tmp/deeper"}) {
    TemporaryPlace place(drive.native(inside));
    const auto before = drive.snapshot();
    SurveyResult found = survey("C:/Photos", kExtensions);
    ui::ScriptedToolkit toolkit({"Yes"});
    auto root = toolkit.make_main_window();
    testing::StandInFitter fitter;
    const auto [pictures, folder] = offer_fitted_copies(*root, fitter, found, game::Rules{});
    ASSERT_TRUE(folder) << inside;
    EXPECT_EQ(pictures.goodfiles.size(), 3u) << inside;
    EXPECT_EQ(drive.snapshot(), before) << inside << ": the picture folder is only read";
  }
}

// A run removes the copies' folders that killed runs left in the temporary
// place, and nothing else there: not another live run's, not anything of
// another name, not a file of such a name.
TEST(FittedCopiesTest, ARunRemovesWhatKilledRunsLeftBehind) {
  TempDrive drive;
  drive.write("velcon/games/Lumetra.gamedef", "imagedirlist=[]\r\n");
  TemporaryPlace place;
  // No process has such a number: the run that made it is gone.
  const fs::path killed = place.path() / "vantrel-fit-999999996-Ab3dEf";
  fs::create_directories(killed);
  std::ofstream(killed / "IMG_0001.jpg") << jpeg_picture(1600, 1200);
  std::ofstream(killed / "back\\slash.jpg") << "half a copy";
  auto live = platform::TemporaryFolder::create();
  ASSERT_TRUE(live);
  ASSERT_TRUE(live->write("kept.jpg", {}));
  fs::create_directories(place.path() / "vantrel-fit-notes");
  std::ofstream(place.path() / "vantrel-fit-999999996-file") << "a file of the name";
  fs::create_directories(place.path() / "someone-else");

  ui::ScriptedToolkit toolkit({std::nullopt});
  testing::StandInFitter fitter;
  mainer(toolkit, fitter, {});

  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(fs::path(live->path()) / "kept.jpg"));
  EXPECT_TRUE(fs::exists(place.path() / "vantrel-fit-notes"));
  EXPECT_TRUE(fs::exists(place.path() / "vantrel-fit-999999996-file"));
  EXPECT_TRUE(fs::exists(place.path() / "someone-else"));
}

}  // namespace
}  // namespace installer
