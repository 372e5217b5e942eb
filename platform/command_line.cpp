#include "platform/command_line.hpp"

namespace platform {

CommandLine split_command_line(std::span<const std::string> arguments) {
  CommandLine line;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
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
      if (request == Request::run) request = Request::version;
    } else {
      if (unknown != nullptr) *unknown = option;
      return Request::unknown_option;
    }
  }
  return request;
}

}  // namespace platform
