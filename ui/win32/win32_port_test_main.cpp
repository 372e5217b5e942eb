#include <gtest/gtest.h>

#include "ui/win32/win32_toolkit.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The dialogs are real ones, set up as the program sets them up: COM for
  // the folder picker, the common controls for the look.
  ui::win32::Win32Toolkit toolkit;
  return RUN_ALL_TESTS();
}
