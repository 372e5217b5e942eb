// A power cut at any moment of a run: every disk it may leave, worked out from
// the record of what the file layer did, holds whole pictures under their
// names, a game file that is its old text or its new one, and a game file
// that names the folder only once the folder and all its pictures are there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installer/run.hpp"
#include "installer/testing/pictures.hpp"
#include "installer/testing/stand_in_fitter.hpp"
#include "platform/fault_injection.hpp"
#include "platform/testing/power_cuts.hpp"
#include "platform/testing/temp_drive.hpp"
#include "ui/scripted/scripted_toolkit.hpp"

namespace installer {
namespace {

using platform::faults::Operation;
using platform::testing::DiskAfterCut;
using Kind = Operation::Kind;

const std::string kGamedef =
    "name=Lumetra\r\nimagedirlist=['C:/ExtraImages/Cats',]\r\nsound=on\r\n";
const std::vector<std::string> kPictures{"a.jpg", "b.bmp", "c.jpg"};

struct RecordedRun {
  std::vector<Operation> record;
  std::string destination;  // its key in the record
  std::string games;        // the game file's folder's key
  bool game_changes = false;
};

// Records a whole run from the source chooser to its end: three pictures
// into a new folder, or into the folder the game lists already, which holds
// older pictures of the same names.
RecordedRun recorded_run(bool into_listed_folder) {
  platform::testing::TempDrive drive;
  drive.write("velcon/games/Lumetra.gamedef", kGamedef);
  drive.write("Pics/a.jpg", testing::gif_picture(640, 480));
  drive.write("Pics/b.bmp", testing::bmp_picture(20, 10));
  drive.write("Pics/c.jpg", testing::jpeg_picture(30, 20));
  std::vector<std::optional<std::string>> answers{"C:/Pics", "OK"};
  std::string destination = "C:/ExtraImages/Dogs";
  if (into_listed_folder) {
    destination = "C:/ExtraImages/Cats";
    for (const auto& name : kPictures) drive.write("ExtraImages/Cats/" + name, "older " + name);
    // The folder has files, and the copies replace the older pictures.
    answers.insert(answers.end(), {destination, "OK", "Replace"});
  } else {
    answers.insert(answers.end(), {destination, "OK"});
  }
  RecordedRun run;
  ui::ScriptedToolkit toolkit(answers);
  testing::StandInFitter fitter;
  platform::faults::record(&run.record);
  mainer(toolkit, fitter, {});
  platform::faults::record(nullptr);
  EXPECT_EQ(toolkit.answers_left(), 0u);
  run.destination = platform::faults::folder_key(destination);
  run.games = platform::faults::folder_key("C:/velcon/games");
  run.game_changes = !into_listed_folder;
  EXPECT_EQ(drive.snapshot().at("velcon/games/Lumetra.gamedef") != kGamedef, run.game_changes);
  return run;
}

// What is wrong with each disk a power cut may leave after that record.
std::vector<std::string> faults_after_power_cuts(const RecordedRun& run,
                                                 const std::vector<Operation>& record) {
  std::vector<std::string> faults;
  for (const DiskAfterCut& disk : platform::testing::disks_after_power_cuts(record)) {
    const auto fault = [&](const std::string& what) {
      faults.push_back(disk.where() + ": " + what);
    };
    const auto is_whole = [&](std::int64_t file) {
      return file >= 0 && disk.whole.count(static_cast<std::uint64_t>(file)) > 0;
    };
    for (const auto& name : kPictures) {
      const std::int64_t file = disk.named(run.destination, name);
      if (file >= 0 && !is_whole(file)) fault(name + " names a cut-short picture");
    }
    const std::int64_t game = disk.named(run.games, "Lumetra.gamedef");
    if (game == DiskAfterCut::kNothing) fault("the game file is gone");
    if (game >= 0 && !is_whole(game)) fault("the game file is cut short");
    if (!is_whole(game)) continue;
    // The game file names the folder now: the folder and every picture in it
    // must be there, and whole.
    for (const Operation& op : record) {
      if (op.kind == Kind::make_folder && !disk.folders.count({op.folder, op.name})) {
        fault("the game file names a folder that is not there (" + op.name + ")");
      }
    }
    for (const auto& name : kPictures) {
      if (!is_whole(disk.named(run.destination, name))) {
        fault("the game file names the folder without its " + name);
      }
    }
  }
  return faults;
}

// Whether the operation gives a picture its name in the destination: a copy
// without a name linked under it, or a copy renamed into it.
bool names_a_picture(const RecordedRun& run, const Operation& op) {
  const auto picture = [](const std::string& name) {
    return std::find(kPictures.begin(), kPictures.end(), name) != kPictures.end();
  };
  return op.folder == run.destination && ((op.kind == Kind::link && picture(op.name)) ||
                                          (op.kind == Kind::rename && picture(op.to)));
}

std::string listed(const std::vector<std::string>& faults) {
  std::string text;
  for (std::size_t i = 0; i < faults.size() && i < 5; ++i) text += "\n  " + faults[i];
  return text;
}

TEST(PowerCutTest, NothingALostWriteCanLeaveIsBroken) {
  for (const bool into_listed_folder : {false, true}) {
    const RecordedRun run = recorded_run(into_listed_folder);
    // The record holds the run's copies and, for a new folder, the game file.
    const auto namings = std::count_if(run.record.begin(), run.record.end(),
                                       [&](const auto& op) { return names_a_picture(run, op); });
    EXPECT_EQ(namings, 3) << into_listed_folder;
    const auto faults = faults_after_power_cuts(run, run.record);
    EXPECT_TRUE(faults.empty()) << (into_listed_folder ? "listed folder" : "new folder") << ": "
                                << faults.size() << " faults" << listed(faults);
  }
}

// The checks catch what they are there for: the same run with its copies
// named before they were flushed (each link and rename in the destination
// moved back before the flush that came before it, in their order) leaves
// disks with cut-short pictures under their names.
TEST(PowerCutTest, NamesGivenBeforeTheFlushAreCaught) {
  for (const bool into_listed_folder : {false, true}) {
    const RecordedRun run = recorded_run(into_listed_folder);
    std::vector<Operation> planted = run.record;
    for (std::size_t i = 0; i < planted.size(); ++i) {
      const Operation& op = planted[i];
      if (op.folder != run.destination || (op.kind != Kind::link && op.kind != Kind::rename))
        continue;
      std::size_t before = i;
      while (before > 0 && planted[before - 1].kind != Kind::flush_all &&
             planted[before - 1].kind != Kind::flush_file) {
        --before;
      }
      if (before == 0) continue;
      const Operation naming = planted[i];
      planted.erase(planted.begin() + static_cast<std::ptrdiff_t>(i));
      planted.insert(planted.begin() + static_cast<std::ptrdiff_t>(before - 1), naming);
    }
    const auto faults = faults_after_power_cuts(run, planted);
    EXPECT_FALSE(faults.empty()) << into_listed_folder;
    EXPECT_TRUE(std::any_of(faults.begin(), faults.end(), [](const std::string& fault) {
      return fault.find("names a cut-short picture") != std::string::npos;
    })) << listed(faults);
  }
}

}  // namespace
}  // namespace installer
