#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Paths as a Linux program is given them on its command line: absolute, or
// relative to the working folder, "~" standing for the home folder, or as the
// file:// URI that file managers and desktop entries (%U) pass, its %-escapes
// decoded.
namespace platform {

// The absolute, lexically normal path an argument names; why not where it
// names none (a URI of another host or scheme, a bad escape).
std::expected<std::filesystem::path, std::string> local_path(std::string_view argument);

// The folder the picture chooser opens in, from the program's folder
// argument: a Windows path ("C:\Pictures") as it stands; a local folder as
// its absolute path; a file's own folder for a file. Nothing for an empty
// argument, and nothing with why (for standard error) where the argument
// names no folder that is there.
struct StartFolder {
  std::optional<std::string> text;
  std::string problem;
};
StartFolder start_folder(std::string_view argument);

}  // namespace platform
