/*
 * Runs start_folder over the many ways a folder can be written, against real folders in a
 * temporary tree. The fixture builds the tree and makes its work folder the current one, which
 * gives relative arguments a known base, and the "~" rows expect the tree's home folder.
 */
#include "platform/local_paths.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/testing/temp_home.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

class LocalPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "home/Pictures/My Trip");
    fs::create_directories(root_ / "work/sub");
    std::ofstream(root_ / "home/Pictures/My Trip/IMG 1.jpg") << "x";
    old_cwd_ = fs::current_path();
    fs::current_path(root_ / "work");
  }
  // The working folder belongs to the whole process, so it is put back here, before the fixture's
  // members are destroyed and temp_ goes away.
  void TearDown() override { fs::current_path(old_cwd_); }

  testing::TempHome temp_;
  // Members are initialised in the order they are declared, so temp_ has to stand above this one.
  fs::path root_ = temp_.root();
  fs::path old_cwd_;
};

TEST_F(LocalPathsTest, TheChooserOpensInTheFolderGivenHoweverItIsWritten) {
  const std::string trip = (root_ / "home/Pictures/My Trip").string();
  const std::string work = (root_ / "work").string();
  struct Case {
    std::string argument;
    std::optional<std::string> folder;  // nothing: opens where it would without one
    const char* problem;                // a part of what standard error is told
  };
  const Case kCases[] = {
      {trip, trip, ""},
      {trip + "/", trip, ""},
      {trip + "/./../My Trip", trip, ""},
      {"~/Pictures/My Trip", trip, ""},
      {"~", (root_ / "home").string(), ""},
      {"sub", work + "/sub", ""},
      {"sub/..", work, ""},
      {".", work, ""},
      {"file://" + (root_ / "home/Pictures/My%20Trip").string(), trip, ""},
      {"FILE://localhost" + (root_ / "home/Pictures/My%20Trip/").string(), trip, ""},
      {"file://" + (root_ / "home/Pictures/My%20Trip/IMG%201.jpg").string(), trip, ""},
      {trip + "/IMG 1.jpg", trip, ""},
      {"C:\\Pictures\\Holiday", "C:\\Pictures\\Holiday", ""},
      {"d:/x", "d:/x", ""},
      {"", std::nullopt, ""},
      {trip + "/missing", std::nullopt, "there is no such folder"},
      {trip + "/IMG 1.jpg/below", std::nullopt, "there is no such folder"},
      {"file://server/share/pics", std::nullopt, "another computer"},
      {"file:///a%2", std::nullopt, "damaged"},
      {"file:///a%00b", std::nullopt, "damaged"},
      {"smb://server/share", std::nullopt, "address"},
  };
  for (const auto& c : kCases) {
    const StartFolder start = start_folder(c.argument);
    EXPECT_EQ(start.text, c.folder) << c.argument;
    // An empty c.problem is found at position 0 of whatever text there is, so this line cannot
    // notice an unexpected problem; the next one does, by asking that both be empty or neither.
    EXPECT_NE(start.problem.find(c.problem), std::string::npos)
        << c.argument << ": " << start.problem;
    EXPECT_EQ(start.problem.empty(), std::string(c.problem).empty()) << c.argument;
  }
}

}  // namespace
}  // namespace platform
