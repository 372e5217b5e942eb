#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A new, empty folder of the program's own in the system's temporary place
// (TMPDIR or /tmp on Linux, the user's temporary folder on Windows), for files
// the program makes and then copies elsewhere. Destroying the object removes
// what it wrote there and the folder itself.
class TemporaryFolder {
 public:
  static std::optional<TemporaryFolder> create();
  TemporaryFolder(TemporaryFolder&& other) noexcept;
  TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  // The folder as the program's path text.
  const std::string& path() const { return path_; }

  // Writes a new file of that name in the folder, whole or not at all: on any
  // failure nothing of that name is left. A name written before fails.
  bool write(std::string_view name, std::span<const std::uint8_t> bytes);

 private:
  explicit TemporaryFolder(std::string path) : path_(std::move(path)) {}
  void remove();

  std::string path_;
  std::vector<std::string> written_;
};

}  // namespace platform
