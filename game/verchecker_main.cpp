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
#include "platform/program_arguments.hpp"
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
  platform::write_console_as_utf8();
  const std::vector<std::string> given = platform::program_arguments(argc, argv);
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
    // The installer takes a file it cannot read for one without a version;
    // support staff need to be told which it is.
    if (!platform::FileBytes::open(file)) {
      std::fprintf(stderr, "verchecker: cannot read %s: %s\n", file.c_str(),
                   platform::why_not_opened(file).c_str());
      status = 1;
      continue;
    }
    if (line.operands.size() > 1) std::printf("%s: ", file.c_str());
    // The report flag writes the line for a file without a version.
    if (const auto version = game::calcversioninfo(file, true)) {
      std::printf("%s\n", version->c_str());
    }
  }
  return status;
}
