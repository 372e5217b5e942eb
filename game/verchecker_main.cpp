// verchecker FILE...: prints the file version of each Windows executable or
// library, one line per file, as support staff need it to tell which game
// release a machine has. Exits with 1 when a file cannot be read, 2 without
// files or with an unknown option.
#include <cstdio>
#include <string>
#include <vector>

#include "game/version_probe.hpp"
#include "platform/command_line.hpp"
#include "platform/file_bytes.hpp"
#include "vantrel/version.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: verchecker [OPTION]... FILE...\n"
    "Prints the file version of each Windows executable or library, read from\n"
    "its version resource, or \"No Version Information Available\".\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         take what follows as files, even if they begin with \"--\"\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> given(argv + (argc > 0 ? 1 : 0), argv + argc);
  const platform::CommandLine line = platform::split_command_line(given);
  if (const auto status = platform::answer_options(
          line, "verchecker", kUsage, "verchecker (Vantrel for Lumetra) " VANTREL_VERSION_SHORT))
    return *status;
  if (line.operands.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  int status = 0;
  for (const std::string& file : line.operands) {
    const auto contents = platform::FileBytes::open(file);
    if (!contents) {
      std::fprintf(stderr, "verchecker: cannot read %s\n", file.c_str());
      status = 1;
      continue;
    }
    const auto key = game::highest_version_key(contents->bytes());
    const std::string text = key ? game::parsver(*key) : "No Version Information Available";
    if (line.operands.size() > 1) {
      std::printf("%s: %s\n", file.c_str(), text.c_str());
    } else {
      std::printf("%s\n", text.c_str());
    }
  }
  return status;
}
