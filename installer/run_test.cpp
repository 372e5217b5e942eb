#include "installer/run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/testing/disk.hpp"
#include "ui/scripted/scripted_toolkit.hpp"

namespace installer {
namespace {

using testing::gif_picture;
using testing::TempDrive;
using Answer = ui::ScriptedToolkit::Answer;

const std::string kSource = "Please select which set of pictures to install";
const std::string kAskSourceInRoot = "askdir C:\\ | " + kSource + " | existing";
const std::string kReportOfPics = "ask Found 2 useful files totalling about 0.0 MB | OK, Cancel";
const std::string kReportOfOther = "ask Found 1 useful files totalling about 0.1 MB | OK, Cancel";
const std::string kNoGoodFiles = "ask NO GOOD FILES FOUND! | OK";
const std::string kGameMissing =
    "ask Lumetra not installed on this computer!\n Continue? | Yes, No";
const std::vector<std::string> kOpening{"create", "title Vantrel for Lumetra 0.4",
                                        "geometry 800x600+0+0", "draw"};

struct Scenario {
  const char* name;
  bool game_installed;
  std::vector<std::string> arguments;
  std::vector<Answer> answers;
  // The calls after the opening ones (window made, titled, placed, drawn).
  std::vector<std::string> calls;
};

const Scenario kScenarios[] = {
    {"NoArgumentStartsInDriveC",
     true,
     {},
     {"C:/Pics", "OK"},
     {"hide", kAskSourceInRoot, "show", kReportOfPics, "destroy"}},
    {"EmptyArgumentIsLikeNone",
     true,
     {""},
     {"C:/Pics", "OK"},
     {"hide", kAskSourceInRoot, "show", kReportOfPics, "destroy"}},
    {"ArgumentGetsATrailingBackslash",
     true,
     {"C:\\Pics"},
     {"C:/Pics", "OK"},
     {"hide", "askdir C:\\Pics\\ | " + kSource + " | existing", "show", kReportOfPics, "destroy"}},
    {"ArgumentWithBackslashIsKept",
     true,
     {"C:\\Pics\\", "D:\\ignored"},
     {"C:/Pics", "OK"},
     {"hide", "askdir C:\\Pics\\ | " + kSource + " | existing", "show", kReportOfPics, "destroy"}},
    {"GameMissingAndNoEndsAtOnce", false, {}, {"No"}, {kGameMissing, "destroy"}},
    {"GameMissingAndYesGoesOn",
     false,
     {},
     {"Yes", "C:/Pics", "OK"},
     {kGameMissing, "hide", kAskSourceInRoot, "show", kReportOfPics, "destroy"}},
    {"GameMissingQuestionClosedCountsAsYes",
     false,
     {},
     {std::nullopt, "C:/Pics", "OK"},
     {kGameMissing, "hide", kAskSourceInRoot, "show", kReportOfPics, "destroy"}},
    {"SourceCancelledEndsWithTheWindowHidden",
     true,
     {},
     {std::nullopt},
     {"hide", kAskSourceInRoot, "destroy"}},
    {"SourceGivenAsEmptyTextIsCancelled", true, {}, {""}, {"hide", kAskSourceInRoot, "destroy"}},
    {"CancelOnReportThenAnotherFolderStartsEmpty",
     true,
     {},
     {"C:/Pics", "Cancel", "C:/Other", "OK"},
     {"hide", kAskSourceInRoot, "show", kReportOfPics, "hide", kAskSourceInRoot, "show",
      kReportOfOther, "destroy"}},
    {"CancelOnReportThenChooserCancelled",
     true,
     {},
     {"C:/Pics", "Cancel", std::nullopt},
     {"hide", kAskSourceInRoot, "show", kReportOfPics, "hide", kAskSourceInRoot, "destroy"}},
    {"ReportClosedGoesOnLikeOk",
     true,
     {},
     {"C:/Pics", std::nullopt},
     {"hide", kAskSourceInRoot, "show", kReportOfPics, "destroy"}},
    {"NoGoodFilesReturnsToTheBaseFolder",
     true,
     {"C:\\Start"},
     {"C:/Junk", "OK", "C:/Pics", "OK"},
     {"hide", "askdir C:\\Start\\ | " + kSource + " | existing", "show", kNoGoodFiles, "hide",
      "askdir C:\\Start\\ | " + kSource + " | existing", "show", kReportOfPics, "destroy"}},
    {"NoGoodFilesClosedAlsoReturns",
     true,
     {},
     {"C:/Missing", std::nullopt, std::nullopt},
     {"hide", kAskSourceInRoot, "show", kNoGoodFiles, "hide", kAskSourceInRoot, "destroy"}},
};

class RunScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(RunScenario, CallsInOrderAndLeavesTheDiskAlone) {
  const Scenario& scenario = GetParam();
  TempDrive drive;
  if (scenario.game_installed) drive.write("velcon/games/Lumetra.gamedef", "imagedirlist=[]\n");
  drive.write("Pics/a.jpg", gif_picture(640, 480));
  drive.write("Pics/b.bmp", gif_picture(640, 480));
  drive.write("Pics/c.gif", gif_picture(640, 480));
  drive.write("Other/one.jpeg", gif_picture(10, 10) + std::string(60'000, '\0'));
  drive.write("Junk/notes.jpg", "no picture here");
  drive.make_folder("Start");
  const auto before = drive.snapshot();

  ui::ScriptedToolkit toolkit(scenario.answers);
  mainer(toolkit, scenario.arguments);

  std::vector<std::string> expected = kOpening;
  expected.insert(expected.end(), scenario.calls.begin(), scenario.calls.end());
  EXPECT_EQ(toolkit.calls(), expected);
  EXPECT_EQ(toolkit.answers_left(), 0u);
  EXPECT_EQ(drive.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Installer, RunScenario, ::testing::ValuesIn(kScenarios),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace installer
