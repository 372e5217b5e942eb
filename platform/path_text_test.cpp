#include "platform/path_text.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace platform {
namespace {

#ifdef _WIN32
// Windows needs no drive mapping: the text is the path, only turned from
// UTF-8 into the system's UTF-16, and a chooser's result comes back unchanged.
TEST(PathTextTest, TextIsThePathOnWindows) {
  struct Case {
    const char* text;
    const wchar_t* native;
  };
  constexpr Case kCases[] = {
      {"c:/velcon/games/Lumetra.gamedef", L"c:/velcon/games/Lumetra.gamedef"},
      {"C:\\", L"C:\\"},
      {"C:\\Bilder\\Z\u00fcrich \u5199\u771f", L"C:\\Bilder\\Z\u00fcrich \u5199\u771f"},
      {"relative/pics", L"relative/pics"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(native_path(c.text).wstring(), c.native) << c.text;
    EXPECT_EQ(path_text_from_native(native_path(c.text)), c.text);
  }
}

TEST(PathTextTest, JoinPutsOneSeparatorBetween) {
  EXPECT_EQ(join("C:\\Pics\\", "a.jpg"), "C:\\Pics\\a.jpg");
  EXPECT_EQ(join("C:/Pics", "a.jpg"), "C:/Pics/a.jpg");
  EXPECT_EQ(join("C:\\", "a.jpg"), "C:\\a.jpg");
}
#else
class PathTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("WINEPREFIX", "/prefix", 1); }
};

TEST_F(PathTextTest, MapsDrivesAsWineDoes) {
  struct Case {
    const char* text;
    const char* native;
  };
  constexpr Case kCases[] = {
      {"c:/velcon/games/Lumetra.gamedef", "/prefix/drive_c/velcon/games/Lumetra.gamedef"},
      {"C:\\", "/prefix/drive_c/"},
      {"C:", "/prefix/drive_c"},
      {"c:\\ExtraImages", "/prefix/drive_c/ExtraImages"},
      {"C:\\Pics\\holiday\\", "/prefix/drive_c/Pics/holiday/"},
      {"C:/a//b\\/c", "/prefix/drive_c/a/b/c"},
      {"d:/music", "/prefix/dosdevices/d:/music"},
      {"Z:\\home\\user", "/prefix/dosdevices/z:/home/user"},
      {"/home/user/pictures", "/home/user/pictures"},
      {"relative/pics", "relative/pics"},
      {"", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(native_path(c.text).string(), c.native) << c.text;
}

TEST_F(PathTextTest, FallsBackToHomeWineWithoutPrefix) {
  ::unsetenv("WINEPREFIX");
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(native_path("c:/x").string(), "/home/someone/.wine/drive_c/x");
}

TEST_F(PathTextTest, FoldersInsideDriveCComeBackAsWindowsText) {
  struct Case {
    const char* native;
    const char* text;
  };
  constexpr Case kCases[] = {
      {"/prefix/drive_c", "C:/"},
      {"/prefix/drive_c/", "C:/"},
      {"/prefix/drive_c/ExtraImages/Cats", "C:/ExtraImages/Cats"},
      {"/prefix/drive_c/ExtraImages/Cats/", "C:/ExtraImages/Cats"},
      {"/prefix/drive_cats/x", "/prefix/drive_cats/x"},
      {"/home/user/pictures", "/home/user/pictures"},
  };
  for (const auto& c : kCases) EXPECT_EQ(path_text_from_native(c.native), c.text) << c.native;
}

TEST_F(PathTextTest, JoinPutsOneSeparatorBetween) {
  EXPECT_EQ(join("C:\\Pics\\", "a.jpg"), "C:\\Pics\\a.jpg");
  EXPECT_EQ(join("C:/Pics", "a.jpg"), "C:/Pics/a.jpg");
  EXPECT_EQ(join("/tmp/x/", "a.jpg"), "/tmp/x/a.jpg");
}
#endif

}  // namespace
}  // namespace platform
