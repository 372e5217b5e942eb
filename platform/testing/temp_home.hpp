#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::testing {

// A home folder of its own for a test (Linux), as a program started from the
// desktop's menu meets it: HOME names a fresh folder and WINEPREFIX is unset.
// Afterwards both are as they were and the folder is gone.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  // The temporary folder, and the home folder inside it.
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }
  // A file below the home folder, its folders made.
  void write(const std::filesystem::path& relative, const std::string& text) const;

 private:
  std::filesystem::path root_;
  std::optional<std::string> old_home_;
  std::optional<std::string> old_prefix_;
};

}  // namespace platform::testing
