#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A command line as command-line programs on Linux read it: the arguments
// that begin with "--" are options, up to a "--" that ends them; everything
// else, in order, is an operand ("-pics" included, so a folder whose name
// begins with a dash needs no quoting). An option named in valued takes a
// value, as "--prefix DIR" or "--prefix=DIR".
struct CommandLine {
  std::vector<std::string> options;
  std::vector<std::string> operands;
  std::vector<std::pair<std::string, std::string>> values;  // option, value
  std::string without_value;                                // a valued option that ended the line
};

CommandLine split_command_line(std::span<const std::string> arguments,
                               std::span<const std::string_view> valued = {});

// What the options ask of a program that knows --help and --version (and its
// valued options): an unknown option (the first one), or a valued option
// without its value, outweighs both, and --help outweighs --version.
enum class Request { run, help, version, unknown_option };
Request requested(const CommandLine& line, std::string* unknown = nullptr);

// Answers the options as such a program does: the usage on standard output
// for --help, the version line for --version (both exit status 0), and for an
// unknown option a message naming it and the usage on standard error (status
// 2). Nothing, and no output, when the program is to run.
std::optional<int> answer_options(const CommandLine& line, const char* program, const char* usage,
                                  const char* version);

}  // namespace platform
