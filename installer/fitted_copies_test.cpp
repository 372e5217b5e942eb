#include "installer/fitted_copies.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "imaging/header_reader.hpp"
#include "imaging/picture_layer.hpp"
#include "installer/destination.hpp"
#include "installer/run.hpp"
#include "installer/testing/pictures.hpp"
#include "installer/testing/stand_in_fitter.hpp"
#include "platform/fs.hpp"
#include "platform/path_text.hpp"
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
// as long as the object lives.
class TemporaryPlace {
 public:
  TemporaryPlace() : folder_(fs::temp_directory_path() / ("vantrel-test-" + unique())) {
    fs::create_directories(folder_);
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
    fs::remove_all(folder_);
  }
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
  std::optional<std::vector<std::uint8_t>> fit(std::span<const std::uint8_t> picture,
                                               fitting::Format format, fitting::Size box) override {
    held.push_back(place_.entries());
    return stand_in.fit(picture, format, box);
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
  const auto folder = offer_fitted_copies(*root, fitter, found);
  ASSERT_TRUE(folder);

  std::vector<std::string> expected;
  const auto listing = platform::list_folder("C:/Mixed");
  ASSERT_TRUE(listing);
  for (const std::string& name : *listing) {
    if (name != "broken.jpg" && name != "gif.jpg") expected.push_back(name);
  }
  ASSERT_EQ(found.goodfiles.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Picture& picture = found.goodfiles[i];
    EXPECT_EQ(picture.name, expected[i]) << i;
    EXPECT_EQ(picture.folder == found.source, !expected[i].starts_with("large")) << expected[i];
    if (picture.folder != found.source) {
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
  ASSERT_TRUE(copy_pictures(*root, "C:/Mixed", found, "C:/Dest"));
  std::uint64_t stored = 0;
  const imaging::Registry& layer = imaging::picture_layer();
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
  EXPECT_EQ(found.total_bytes, stored);
  // The source folder is only read.
  std::map<std::string, std::string> after = drive.snapshot();
  std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("Dest"); });
  EXPECT_EQ(after, before);
}

TEST(FittedCopiesTest, NoQuestionWithoutPicturesToFit) {
  TempDrive drive;
  drive.write("Gifs/gif.jpg", gif_picture(2000, 2000));
  drive.write("Gifs/ok.jpg", gif_picture(200, 200));
  SurveyResult found = survey("C:/Gifs", kExtensions);
  EXPECT_EQ(found.largefiles.size(), 1u);
  ui::ScriptedToolkit toolkit({});
  auto root = toolkit.make_main_window();
  testing::StandInFitter fitter;
  EXPECT_FALSE(offer_fitted_copies(*root, fitter, found));
  EXPECT_EQ(toolkit.calls(), std::vector<std::string>{"create"});
  EXPECT_EQ(fitter.fits_asked, 0);
  EXPECT_EQ(found.goodfiles.size(), 1u);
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

}  // namespace
}  // namespace installer
