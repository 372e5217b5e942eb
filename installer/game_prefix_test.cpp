// Where the game is installed in several Wine prefixes (Linux): the whole run
// through the scripted port, in a home laid out as the launchers lay theirs.
#include "installer/game_prefix.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "installer/testing/pictures.hpp"
#include "installer/testing/scripted_run.hpp"
#include "platform/internal/wine_prefix_posix.hpp"
#include "platform/testing/temp_home.hpp"

namespace installer {
namespace {

namespace fs = std::filesystem;
using testing::kGamedef;
using testing::run_answering;

// A home with the game in a Lutris prefix and in a Bottles bottle, each with
// a folder of pictures on its C:.
class PrefixesInHome : public ::testing::Test {
 protected:
  // Overwrites the files it names but removes nothing else, so a test that calls it again must
  // itself clear away what a run has added.
  void SetUp() override {
    for (const fs::path& prefix : {lutris_, bottle_}) {
      write(prefix / "drive_c/velcon/games/Lumetra.gamedef", kGamedef);
      write(prefix / "drive_c/Pics/a.bmp", testing::bmp_picture(100, 80));
    }
    write(home_ / ".local/share/bottles/bottles/Gaming/bottle.yml", "Name: Gaming\n");
  }
  // The settled prefix outlives a run; without the reset the next run would start with the last
  // one's choice.
  void TearDown() override { platform::wine_prefix_parts::settled_prefix().reset(); }
  static void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // run reads it; binary keeps it byte for byte.
    std::ofstream(file, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as an empty string, so a missing picture shows up as a
  // failed comparison.
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The questions and choosers a run put to the user, in order.
  static std::vector<std::string> asked(const testing::Ran& ran) {
    std::vector<std::string> questions;
    // The prefix "ask" also takes in the "askdir" calls of the folder chooser.
    for (const std::string& call : ran.calls)
      if (call.starts_with("ask")) questions.push_back(call);
    return questions;
  }
  // The call as the script records it: the question's text, then " | " and the buttons, with
  // Cancel last.
  std::string question() const {
    return "ask Lumetra is installed in 2 Wine prefixes:\nLutris: ~/Games/lumetra"
           "\nBottles: ~/.local/share/bottles/bottles/Gaming"
           "\nWhich one should get the pictures? | Lutris: lumetra, Bottles: Gaming, Cancel";
  }

  // Members are initialised in this order, and each path is built from the one before: home_ needs
  // temp_, and the two prefixes need home_.
  platform::testing::TempHome temp_;  // HOME set, WINEPREFIX unset
  fs::path home_ = temp_.home();
  fs::path lutris_ = home_ / "Games/lumetra";
  fs::path bottle_ = home_ / ".local/share/bottles/bottles/Gaming";
};

TEST_F(PrefixesInHome, ThePicturesGoIntoThePrefixChosen) {
  for (const bool bottles : {false, true}) {
    // Forgets the prefix settled in the pass before and writes the game's definition file afresh,
    // since that run has changed it.
    TearDown();
    SetUp();
    const fs::path chosen = bottles ? bottle_ : lutris_;
    const fs::path other = bottles ? lutris_ : bottle_;
    const auto ran = run_answering({bottles ? "Bottles: Gaming" : "Lutris: lumetra", "C:\\Pics",
                                    "OK", "C:/ExtraImages/Mine", "OK"});
    ASSERT_FALSE(asked(ran).empty());
    EXPECT_EQ(asked(ran).front(), question());
    // With no answer left over, the run went through each of the scripted steps.
    EXPECT_EQ(ran.answers_left, 0u) << ::testing::PrintToString(ran.calls);
    EXPECT_EQ(read(chosen / "drive_c/ExtraImages/Mine/a.bmp"), testing::bmp_picture(100, 80));
    EXPECT_NE(read(chosen / "drive_c/velcon/games/Lumetra.gamedef").find("'C:/ExtraImages/Mine'"),
              std::string::npos);
    // The prefix not chosen must keep its definition file unchanged, byte for byte.
    EXPECT_EQ(read(other / "drive_c/velcon/games/Lumetra.gamedef"), kGamedef);
    EXPECT_FALSE(fs::exists(other / "drive_c/ExtraImages"));
    // SetUp would leave this folder in place, and in the second pass this prefix is the other one,
    // which must have none.
    fs::remove_all(chosen / "drive_c/ExtraImages");
  }
}

TEST_F(PrefixesInHome, CancelOrClosingTheQuestionEndsTheRunHavingMadeNothing) {
  for (const ui::ScriptedToolkit::Answer& answer :
       {ui::ScriptedToolkit::Answer("Cancel"), ui::ScriptedToolkit::Answer()}) {
    // The second answer is there to be left over: one answer left shows that the run ended before
    // it asked for a folder.
    const auto ran = run_answering({answer, "C:\\Pics"});
    EXPECT_EQ(asked(ran), std::vector<std::string>({question()}));
    EXPECT_EQ(ran.answers_left, 1u);
    for (const fs::path& prefix : {lutris_, bottle_}) {
      EXPECT_FALSE(fs::exists(prefix / "drive_c/ExtraImages"));
      EXPECT_EQ(read(prefix / "drive_c/velcon/games/Lumetra.gamedef"), kGamedef);
    }
  }
}

TEST_F(PrefixesInHome, OnePrefixIsTakenWithoutAQuestionAndNoneAsksWhetherToGoOn) {
  // Only the Lutris prefix still holds the game, so the first call must be the folder chooser, not
  // the question about prefixes.
  fs::remove_all(bottle_ / "drive_c/velcon");
  auto ran = run_answering({"C:\\Pics", "OK", "C:/ExtraImages/Mine", "OK"});
  EXPECT_EQ(asked(ran).front().rfind("askdir C:\\", 0), 0u) << asked(ran).front();
  EXPECT_TRUE(fs::exists(lutris_ / "drive_c/ExtraImages/Mine/a.bmp"))
      << ::testing::PrintToString(ran.calls);

  TearDown();
  fs::remove_all(lutris_ / "drive_c/velcon");
  SetUp();
  // SetUp has just put the game back into both prefixes, so it has to be removed after that call.
  fs::remove_all(lutris_ / "drive_c/velcon");
  fs::remove_all(bottle_ / "drive_c/velcon");
  // With no prefix holding the game, choose_game_prefix lets the run go on, and it is the game
  // check that asks; "No" ends it there.
  ran = run_answering({"No"});
  EXPECT_EQ(asked(ran), std::vector<std::string>(
                            {"ask Lumetra not installed on this computer!\n Continue? | Yes, No"}));
  EXPECT_FALSE(fs::exists(home_ / ".wine/drive_c/ExtraImages"));
}

TEST_F(PrefixesInHome, ButtonsThatWouldReadTheSameAreNumbered) {
  // Both bottles now carry the same name, so their labels collide and the second one met gets the
  // number.
  write(home_ / ".local/share/bottles/bottles/Gaming/bottle.yml", "Name: lumetra\n");
  write(home_ / ".local/share/bottles/bottles/Other/drive_c/velcon/games/Lumetra.gamedef",
        kGamedef);
  write(home_ / ".local/share/bottles/bottles/Other/bottle.yml", "Name: lumetra\n");
  // Names the Lutris prefix like the Cancel button. Its label is "Lutris: Cancel", which is not
  // the same text, so it stays without a number.
  write(home_ / ".config/lutris/games/cancel-1.yml",
        "name: Cancel\ngame:\n  prefix: " + lutris_.string() + "\n");
  const auto ran = run_answering({});
  ASSERT_EQ(asked(ran).size(), 1u);
  const std::string call = asked(ran).front();
  // Cuts the call at its last " | ", so that only the buttons are compared and not the folders in
  // the question.
  EXPECT_EQ(call.substr(call.rfind(" | ")),
            " | Lutris: Cancel, Bottles: lumetra, Bottles: lumetra (2), Cancel")
      << call;
}

}  // namespace
}  // namespace installer
