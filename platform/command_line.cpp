/*
 * Sorts arguments into options and operands, boils the options down to one request, and turns that
 * request into output and an exit status, or into no value when the program should go on.
 */
#include "platform/command_line.hpp"

#include <cstdio>

namespace platform {

CommandLine split_command_line(std::span<const std::string> arguments) {
  CommandLine line;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    // Just the first "--" is dropped: of {"--", "--"} the second finds options_ended set and
    // becomes an operand.
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && argument.starts_with("--")) {
      line.options.push_back(argument);
    } else {
      line.operands.push_back(argument);
    }
  }
  return line;
}

Request requested(const CommandLine& line, std::string* unknown) {
  Request request = Request::run;
  for (const std::string& option : line.options) {
    if (option == "--help") {
      request = Request::help;
    } else if (option == "--version") {
      // Replaces nothing but run, so an earlier --help stands. The scan goes on after either,
      // since a later unknown option must still win.
      if (request == Request::run) request = Request::version;
    } else {
      if (unknown != nullptr) *unknown = option;
      return Request::unknown_option;
    }
  }
  return request;
}

std::optional<int> answer_options(const CommandLine& line, const char* program, const char* usage,
                                  const char* version) {
  std::string unknown;
  switch (requested(line, &unknown)) {
    case Request::unknown_option:
      std::fprintf(stderr, "%s: unknown option %s\n%s", program, unknown.c_str(), usage);
      return 2;
    case Request::help:
      std::fputs(usage, stdout);
      return 0;
    case Request::version:
      std::puts(version);
      return 0;
    case Request::run:
      break;
  }
  return std::nullopt;
}

}  // namespace platform
