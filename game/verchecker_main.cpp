// verchecker FILE...: prints the file version of each Windows executable or
// library, one line per file, as support staff need it to tell which game
// release a machine has. Exits with 1 when a file cannot be read, 2 without
// files.
#include <cstdio>
#include <string>

#include "game/version_probe.hpp"
#include "platform/file_bytes.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: verchecker FILE...\n");
    return 2;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string file = argv[i];
    const auto contents = platform::FileBytes::open(file);
    if (!contents) {
      std::fprintf(stderr, "verchecker: cannot read %s\n", file.c_str());
      status = 1;
      continue;
    }
    const auto key = game::highest_version_key(contents->bytes());
    const std::string line = key ? game::parsver(*key) : "No Version Information Available";
    if (argc > 2) {
      std::printf("%s: %s\n", file.c_str(), line.c_str());
    } else {
      std::printf("%s\n", line.c_str());
    }
  }
  return status;
}
