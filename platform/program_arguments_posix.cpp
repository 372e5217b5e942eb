/*
 * Passes argv on without the program's name; a missing argv gives an empty list.
 */
#include "platform/program_arguments.hpp"

namespace platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
  if (argc <= 1 || argv == nullptr) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

void write_console_as_utf8() {}

}  // namespace platform
