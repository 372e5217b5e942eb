/*
 * Swaps HOME and WINEPREFIX for the object's lifetime: the constructor saves the values that were
 * set, and the destructor puts those back.
 */
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/testing/temp_home.hpp"

namespace platform::testing {
namespace fs = std::filesystem;

TempHome::TempHome() {
  std::string templ = (fs::temp_directory_path() / "vantrel-home-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in templ, so root_ can be taken only afterwards.
  if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = templ;
  fs::create_directories(home());
  if (const char* old = std::getenv("HOME")) old_home_ = old;
  if (const char* old = std::getenv("WINEPREFIX")) old_prefix_ = old;
  ::setenv("HOME", home().c_str(), 1);
  ::unsetenv("WINEPREFIX");
}

TempHome::~TempHome() {
  if (old_home_) ::setenv("HOME", old_home_->c_str(), 1);
  if (old_prefix_) ::setenv("WINEPREFIX", old_prefix_->c_str(), 1);
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void TempHome::write(const fs::path& relative, const std::string& text) const {
  fs::create_directories((home() / relative).parent_path());
  std::ofstream(home() / relative, std::ios::binary) << text;
}

}  // namespace platform::testing
