/*
 * Sorts the arguments in one pass, then decides from the result whether the program runs or just
 * answers. Splitting judges no option: requested finds the unknown ones, and answer_options turns
 * its verdict into output and an exit status.
 */
#include "platform/command_line.hpp"

#include <algorithm>
#include <cstdio>

namespace platform {

CommandLine split_command_line(std::span<const std::string> arguments,
                               std::span<const std::string_view> valued) {
  CommandLine line;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && argument.starts_with("--")) {
      const std::string_view name = std::string_view(argument).substr(0, argument.find('='));
      // Options that take no value keep their whole text, so "--help=x" stays as it is and
      // requested reports it as unknown.
      if (std::find(valued.begin(), valued.end(), name) == valued.end()) {
        line.options.push_back(argument);
      } else if (name.size() < argument.size()) {
        // "--prefix=" stores an empty value, and "--prefix=a=b" stores "a=b".
        line.values.emplace_back(std::string(name), argument.substr(name.size() + 1));
      } else if (i + 1 < arguments.size()) {
        // The next argument is taken whatever it is: after "--prefix", even "--" is the value and
        // ends no options.
        line.values.emplace_back(argument, arguments[++i]);
      } else {
        line.without_value = argument;
      }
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
      // The test keeps an earlier --help; the loop runs on because a later unknown option still
      // outweighs both.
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
  // With "--help --prefix" the missing value is reported, not the help.
  if (!line.without_value.empty() && requested(line) != Request::unknown_option) {
    std::fprintf(stderr, "%s: option %s needs a value\n%s", program, line.without_value.c_str(),
                 usage);
    return 2;
  }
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
