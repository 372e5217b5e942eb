/*
 * Pins down how an argument list is split into options, operands and option values, and which
 * single request the options then amount to. Each test runs a table of cases through
 * split_command_line; the later two also hand a split line on to requested. The expectations in
 * the loops are non-fatal and print the arguments of their case, so one run reports every row that
 * fails.
 */
#include "platform/command_line.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CommandLineTest, OptionsBeginWithTwoDashesUntilTwoDashesEndThem) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> options;
    std::vector<std::string> operands;
  };
  // The first "--" lands in neither list and turns everything after it into operands, so {"--",
  // "--"} leaves one operand "--". A lone "-", "-pics" and an empty argument lack the two dashes
  // and are operands too.
  const Case kCases[] = {
      {{}, {}, {}},
      {{"C:\\Pics"}, {}, {"C:\\Pics"}},
      {{"--help"}, {"--help"}, {}},
      {{"C:\\Pics", "--version", "D:\\x"}, {"--version"}, {"C:\\Pics", "D:\\x"}},
      {{"--frobnicate"}, {"--frobnicate"}, {}},
      {{"-pics"}, {}, {"-pics"}},
      {{"-"}, {}, {"-"}},
      {{"--", "--help"}, {}, {"--help"}},
      {{"--", "--"}, {}, {"--"}},
      {{"--help", "--", "-pics", "--version"}, {"--help"}, {"-pics", "--version"}},
      {{""}, {}, {""}},
  };
  for (const auto& c : kCases) {
    const CommandLine line = split_command_line(c.arguments);
    EXPECT_EQ(line.options, c.options) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.operands, c.operands) << ::testing::PrintToString(c.arguments);
  }
}

TEST(CommandLineTest, AnUnknownOptionOutweighsHelpAndHelpOutweighsVersion) {
  struct Case {
    std::vector<std::string> arguments;
    Request request;
  };
  // Rank decides, not position: "--version" before "--help" still asks for help. "-v" is a mere
  // operand and leaves the request at run, while "--Help" is unknown because letter case counts.
  const Case kCases[] = {
      {{}, Request::run},
      {{"C:\\Pics", "-v"}, Request::run},
      {{"--help"}, Request::help},
      {{"--version"}, Request::version},
      {{"--version", "--help"}, Request::help},
      {{"--help", "--bogus"}, Request::unknown_option},
      {{"--Help"}, Request::unknown_option},
      {{"--", "--bogus"}, Request::run},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(requested(split_command_line(c.arguments)), c.request)
        << ::testing::PrintToString(c.arguments);
  }
  // Of several unknown options the first one given is reported, here "--a". The out parameter may
  // be left out, as in the loop above.
  std::string unknown;
  EXPECT_EQ(requested(split_command_line(std::vector<std::string>{"--a", "--b"}), &unknown),
            Request::unknown_option);
  EXPECT_EQ(unknown, "--a");
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(CommandLineTest, AValuedOptionTakesTheNextArgumentOrWhatFollowsItsEqualsSign) {
  constexpr std::string_view kValued[] = {"--prefix"};
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> operands;
    // The valued option that came last with nothing after it; empty when none lacks its value.
    std::string without_value;
  };
  // A valued option takes the next argument whatever it looks like, so "--prefix", "--help" gives
  // the value "--help" and no request for help. "--prefix=" has a value, an empty one, and so is
  // not reported as lacking it.
  const Case kCases[] = {
      {{"--prefix", "/p", "C:\\Pics"}, {{"--prefix", "/p"}}, {"C:\\Pics"}, ""},
      {{"--prefix=/p q"}, {{"--prefix", "/p q"}}, {}, ""},
      {{"--prefix="}, {{"--prefix", ""}}, {}, ""},
      {{"--prefix", "--help"}, {{"--prefix", "--help"}}, {}, ""},
      {{"C:\\Pics", "--prefix"}, {}, {"C:\\Pics"}, "--prefix"},
      {{"--", "--prefix", "x"}, {}, {"--prefix", "x"}, ""},
      {{"--prefixes"}, {}, {}, ""},
  };
  for (const auto& c : kCases) {
    const CommandLine line = split_command_line(c.arguments, kValued);
    EXPECT_EQ(line.values, c.values) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.operands, c.operands) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.without_value, c.without_value) << ::testing::PrintToString(c.arguments);
  }
  // The table doesn't compare options, so this shows where "--prefixes" goes: a name that merely
  // begins like a valued option is not taken for it, and counts as unknown.
  EXPECT_EQ(requested(split_command_line(std::vector<std::string>{"--prefixes"}, kValued)),
            Request::unknown_option);
}

}  // namespace
}  // namespace platform
