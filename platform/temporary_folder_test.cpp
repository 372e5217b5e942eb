#include "platform/temporary_folder.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/fault_injection.hpp"
#include "platform/fs.hpp"
#include "platform/path_text.hpp"

namespace platform {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(TemporaryFolderTest, HoldsWhatIsWrittenUntilItGoes) {
  std::string path;
  {
    auto folder = TemporaryFolder::create();
    ASSERT_TRUE(folder);
    path = folder->path();
    EXPECT_TRUE(is_folder(path));
    EXPECT_EQ(list_folder(path), std::vector<std::string>{});
    ASSERT_TRUE(folder->write("a.jpg", bytes_of("pixels")));
    EXPECT_EQ(read_file(join(path, "a.jpg")), "pixels");
    // A name is written once: a second picture of the same name is not
    // allowed to replace the first.
    EXPECT_FALSE(folder->write("a.jpg", bytes_of("other")));
    EXPECT_EQ(read_file(join(path, "a.jpg")), "pixels");
    for (const char* bad : {"", ".", "..", "x/y"}) EXPECT_FALSE(folder->write(bad, {})) << bad;

    TemporaryFolder moved = std::move(*folder);
    EXPECT_EQ(moved.path(), path);
    EXPECT_TRUE(exists(join(path, "a.jpg")));
  }
  EXPECT_FALSE(exists(path));
}

TEST(TemporaryFolderTest, AFailedWriteLeavesNothingOfThatName) {
  auto folder = TemporaryFolder::create();
  ASSERT_TRUE(folder);
  for (const faults::Step step : {faults::Step::write, faults::Step::close}) {
    faults::arm(step, 1);
    EXPECT_FALSE(folder->write("b.png", bytes_of("half")));
    faults::disarm();
    EXPECT_EQ(list_folder(folder->path()), std::vector<std::string>{});
  }
  EXPECT_TRUE(folder->write("b.png", bytes_of("whole")));
}

TEST(TemporaryFolderTest, EachIsANewFolder) {
  auto first = TemporaryFolder::create();
  auto second = TemporaryFolder::create();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->path(), second->path());
}

}  // namespace
}  // namespace platform
