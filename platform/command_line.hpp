#pragma once

#include <span>
#include <string>
#include <vector>

namespace platform {

// A command line as command-line programs on Linux read it: the arguments
// that begin with "--" are options, up to a "--" that ends them; everything
// else, in order, is an operand ("-pics" included, so a folder whose name
// begins with a dash needs no quoting).
struct CommandLine {
  std::vector<std::string> options;
  std::vector<std::string> operands;
};

CommandLine split_command_line(std::span<const std::string> arguments);

// What the options ask of a program that knows --help and --version: an
// unknown option (the first one) outweighs both, and --help outweighs
// --version.
enum class Request { run, help, version, unknown_option };
Request requested(const CommandLine& line, std::string* unknown = nullptr);

}  // namespace platform
