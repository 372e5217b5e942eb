#include "platform/fs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh Wine prefix, so "C:" is a new empty folder.
class FsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/vantrel-fs-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    prefix_ = templ;
    ::setenv("WINEPREFIX", templ, 1);
    fs::create_directories(prefix_ / "drive_c");
  }
  void TearDown() override { fs::remove_all(prefix_); }

  void write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  fs::path c_drive() const { return prefix_ / "drive_c"; }
  fs::path prefix_;
};

TEST_F(FsTest, QueriesFollowTheDriveMapping) {
  write(c_drive() / "velcon/games/Lumetra.gamedef", "12345");
  EXPECT_TRUE(exists("c:/velcon/games/Lumetra.gamedef"));
  EXPECT_TRUE(exists("C:\\velcon\\games\\Lumetra.gamedef"));
  EXPECT_FALSE(is_folder("c:/velcon/games/Lumetra.gamedef"));
  EXPECT_TRUE(is_folder("C:\\velcon\\games\\"));
  EXPECT_EQ(file_size("c:/velcon/games/Lumetra.gamedef"), 5u);
  EXPECT_EQ(file_size("c:/velcon/games"), std::nullopt);
  EXPECT_FALSE(exists("c:/velcon/games/gamedll.dll"));
  EXPECT_EQ(file_size("c:/nothing"), std::nullopt);
}

TEST_F(FsTest, ListsOneLevelWithoutDotEntries) {
  write(c_drive() / "pics/a.jpg", "a");
  write(c_drive() / "pics/.hidden", "h");
  write(c_drive() / "pics/sub/deep.jpg", "d");
  auto names = list_folder("C:\\pics\\");
  ASSERT_TRUE(names);
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{".hidden", "a.jpg", "sub"}));
  EXPECT_EQ(list_folder("C:\\nothing"), std::nullopt);
  EXPECT_EQ(list_folder("C:\\pics\\a.jpg"), std::nullopt);
}

TEST_F(FsTest, CreatesOneFolderOrAWholeChain) {
  EXPECT_TRUE(create_folder("c:/ExtraImages"));
  EXPECT_FALSE(create_folder("c:/ExtraImages"));
  EXPECT_FALSE(create_folder("c:/Missing/Child"));
  EXPECT_EQ(create_folders("C:\\ExtraImages\\New\\Deeper"), CreateResult::created);
  EXPECT_TRUE(fs::is_directory(c_drive() / "ExtraImages/New/Deeper"));
  EXPECT_EQ(create_folders("C:\\ExtraImages\\New"), CreateResult::already_there);
  write(c_drive() / "afile", "x");
  EXPECT_EQ(create_folders("C:\\afile"), CreateResult::failed);
  EXPECT_EQ(create_folders("C:\\afile\\below"), CreateResult::failed);
}

TEST_F(FsTest, CopiesIntoAFolderReplacingASameNamedFile) {
  write(c_drive() / "src/pic.jpg", "new picture bytes");
  write(c_drive() / "dst/pic.jpg", "an older and longer picture file");
  EXPECT_TRUE(copy_into_folder("C:/src/pic.jpg", "C:\\dst"));
  EXPECT_EQ(read_file("C:/dst/pic.jpg"), "new picture bytes");
  EXPECT_FALSE(copy_into_folder("C:/src/missing.jpg", "C:\\dst"));
  EXPECT_FALSE(copy_into_folder("C:/src/pic.jpg", "C:\\nowhere"));
}

TEST_F(FsTest, CopiesAnEmptyAndALargeFile) {
  write(c_drive() / "src/empty.bmp", "");
  std::string large(3 << 20, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
  write(c_drive() / "src/large.bmp", large);
  fs::create_directories(c_drive() / "dst");
  EXPECT_TRUE(copy_into_folder("C:/src/empty.bmp", "C:/dst"));
  EXPECT_TRUE(copy_into_folder("C:/src/large.bmp", "C:/dst"));
  EXPECT_EQ(read_file("C:/dst/empty.bmp"), "");
  EXPECT_EQ(read_file("C:/dst/large.bmp"), large);
}

TEST_F(FsTest, ReadsAndRewritesWholeFiles) {
  EXPECT_EQ(read_file("c:/velcon/games/Lumetra.gamedef"), std::nullopt);
  write(c_drive() / "velcon/games/Lumetra.gamedef", std::string("a\r\nb\0c", 6));
  EXPECT_EQ(read_file("c:/velcon/games/Lumetra.gamedef"), std::string("a\r\nb\0c", 6));
  EXPECT_TRUE(rewrite_file("c:/velcon/games/Lumetra.gamedef", "short"));
  EXPECT_EQ(read_file("c:/velcon/games/Lumetra.gamedef"), "short");
  EXPECT_FALSE(rewrite_file("c:/missing/x.gamedef", "x"));
  EXPECT_EQ(read_file("c:/velcon"), std::nullopt);
}

TEST_F(FsTest, RewriteKeepsPermissionsAndLeavesNoTemporaryFile) {
  write(c_drive() / "games/Lumetra.gamedef", "old");
  fs::permissions(c_drive() / "games/Lumetra.gamedef", fs::perms(0640));
  EXPECT_TRUE(rewrite_file("C:/games/Lumetra.gamedef", "new content"));
  EXPECT_EQ(read_file("C:/games/Lumetra.gamedef"), "new content");
  EXPECT_EQ(fs::status(c_drive() / "games/Lumetra.gamedef").permissions(), fs::perms(0640));
  EXPECT_EQ(list_folder("C:/games"), std::vector<std::string>{"Lumetra.gamedef"});
}

TEST_F(FsTest, RewriteReplacesTheFileALinkPointsTo) {
  write(c_drive() / "real/Lumetra.gamedef", "old");
  fs::create_directories(c_drive() / "games");
  fs::create_symlink(c_drive() / "real/Lumetra.gamedef", c_drive() / "games/Lumetra.gamedef");
  EXPECT_TRUE(rewrite_file("C:/games/Lumetra.gamedef", "new"));
  EXPECT_TRUE(fs::is_symlink(c_drive() / "games/Lumetra.gamedef"));
  EXPECT_EQ(read_file("C:/real/Lumetra.gamedef"), "new");
}

TEST_F(FsTest, CopyOntoItselfLeavesThePictureAlone) {
  write(c_drive() / "pics/a.jpg", "picture");
  EXPECT_TRUE(copy_into_folder("C:/pics/a.jpg", "C:\\pics\\"));
  EXPECT_TRUE(copy_into_folder("C:/pics/a.jpg", "C:/pics/../pics"));
  EXPECT_EQ(read_file("C:/pics/a.jpg"), "picture");
}

TEST_F(FsTest, FolderOpensItsEntriesByName) {
  write(c_drive() / "pics/a.jpg", "0123456789");
  fs::create_directories(c_drive() / "pics/holiday.jpg");
  auto folder = Folder::open("C:\\pics\\");
  ASSERT_TRUE(folder);
  auto file = folder->open_file("a.jpg");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 10u);
  std::uint8_t buffer[4];
  EXPECT_EQ(file->read_at(8, buffer), 2u);
  EXPECT_EQ(buffer[0], '8');
  EXPECT_EQ(file->read_at(100, buffer), 0u);
  // A sub-folder opens on Linux but reads nothing and has no file size.
  auto sub = folder->open_file("holiday.jpg");
  if (sub) {
    EXPECT_EQ(sub->read_at(0, buffer), 0u);
    EXPECT_EQ(sub->size(), std::nullopt);
  }
  EXPECT_FALSE(folder->open_file("missing.jpg"));
  EXPECT_FALSE(folder->open_file("../pics/a.jpg"));
  EXPECT_FALSE(folder->open_file(std::string(300, 'x')));
}

}  // namespace
}  // namespace platform
