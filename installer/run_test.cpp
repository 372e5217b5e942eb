#include "installer/run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>

#include "game/testing/version_record.hpp"
#include "installer/testing/pictures.hpp"
#include "installer/testing/stand_in_fitter.hpp"
#include "platform/fault_injection.hpp"
#include "platform/fs.hpp"
#include "platform/processes.hpp"
#include "platform/temporary_folder.hpp"
#include "platform/testing/temp_drive.hpp"
#include "ui/scripted/scripted_toolkit.hpp"

namespace installer {
namespace {

using platform::testing::TempDrive;
using testing::bmp_picture;
using testing::gif_picture;
using testing::jpeg_picture;
using testing::other_form_picture;
using testing::png_picture;
using testing::stand_in_copy;
using Answer = ui::ScriptedToolkit::Answer;
using Calls = std::vector<std::string>;

const std::string kSourcePrompt = "Please select which set of pictures to install";
const std::string kAskSource = "askdir C:\\ | " + kSourcePrompt + " | existing";
const std::string kBusy = "busy Busy examining picture folder...";
const std::string kBusyGone = "busy closed";
const std::string kReportOfPics = "ask Found 2 useful files totalling about 0.0 MB | OK, Cancel";
const std::string kReportOfOne = "ask Found 1 useful files totalling about 0.1 MB | OK, Cancel";
const std::string kReportOfOneSmall =
    "ask Found 1 useful files totalling about 0.0 MB | OK, Cancel";
const std::string kNoGoodFiles = "ask NO GOOD FILES FOUND! | OK";
const std::string kGameMissing =
    "ask Lumetra not installed on this computer!\n Continue? | Yes, No";
const std::string kAskDestination =
    "askdir c:\\ExtraImages | Please select/create folder for pictures to be stored on your hard "
    "drive | new allowed";
const std::string kHasFiles =
    "ask Folder already has files!\nIs it ok to store the pictures there? | OK, Cancel";
// The question of the user's files in the folder that copies would replace.
std::string replace_question(const std::string& folder, const std::vector<std::string>& names) {
  std::string listed;
  for (std::size_t i = 0; i < names.size() && i < 5; ++i) listed += names[i] + "\n";
  if (names.size() > 5) listed += "and " + std::to_string(names.size() - 5) + " more\n";
  if (names.size() == 1) {
    return "ask 1 picture in " + folder +
           " has the same name as a picture to be copied and would be replaced:\n" + listed +
           "Replace it? | Replace, Keep both, Cancel";
  }
  return "ask " + std::to_string(names.size()) + " pictures in " + folder +
         " have the same names as pictures to be copied and would be replaced:\n" + listed +
         "Replace them? | Replace, Keep both, Cancel";
}
const std::string kCreateFailed =
    "error Creating destination folder | Unable to create destination folder- try again";
const std::string kCompleted =
    "ask Installation process completed.\nYou must still run the Title Registry Builder,\n(Fetch "
    "Title Registry on 2-computer systems)\nand Adjust Titles before you can select the new folder "
    "for Lumetra use | OK";
const std::string kListed =
    "info Vantrel | Folder already existed but pictures copied there anyway";
const std::string kMissing = "error Vantrel | Lumetra.gamedef not found so no update to it";
const std::string kUpdateFailed =
    "error Vantrel | Lumetra.gamedef could not be updated, so the new folder is not listed in "
    "it.\nThe pictures are copied; the file is as it was.";

const std::string kGamedef =
    "name=Lumetra\r\nimagedirlist=['C:/ExtraImages/Cats',]\r\nsound=on\r\n";
const std::string kPicA = gif_picture(640, 480);
const std::string kPicB = gif_picture(320, 200) + std::string(100, 'b');
const std::string kOne = gif_picture(10, 10) + std::string(60'000, '\0');

const std::string kBusyFitting = "busy Busy fitting pictures...";
std::string fit_question(int n) {
  if (n == 1)
    return "ask 1 picture is larger than 1600 x 1200.\nMake a copy of it that fits? | Yes, No";
  return "ask " + std::to_string(n) +
         " pictures are larger than 1600 x 1200.\nMake copies of them that fit? | Yes, No";
}
std::string copy_question(int n) {
  if (n == 1)
    return "ask 1 picture is larger than 1600 x 1200 or in a form the game cannot show.\nMake a "
           "copy of it that it can show? | Yes, No";
  return "ask " + std::to_string(n) +
         " pictures are larger than 1600 x 1200 or in a form the game cannot show.\nMake copies "
         "of them that it can show? | Yes, No";
}
// The notice of Big/broken.jpg, which no fitter can read, among n pictures.
std::string unreadable_among(int n) {
  return n == 1 ? "error Fitting pictures | The picture could not be fitted: it could not be read "
                  "as a picture."
                : "error Fitting pictures | 1 of " + std::to_string(n) +
                      " pictures could not be fitted: it could not be read as a picture.";
}
const std::string kWouldReplace =
    "error Copying pictures | The copies that fit would replace the original pictures in this "
    "folder.\nPlease choose another folder.";
const std::string kOneChanged =
    "error Copying pictures | 1 picture changed after it was examined and was left out.";
// The busy window of fitting n pictures, counting them.
Calls fitting_pass(int n) {
  Calls calls{kBusyFitting};
  for (int i = 1; i <= n; ++i) {
    calls.push_back("busy status " + std::to_string(i) + " of " + std::to_string(n));
  }
  calls.push_back(kBusyGone);
  return calls;
}
std::string copy_of(fitting::Format format, std::uint32_t width, std::uint32_t height) {
  return stand_in_copy(format, {width, height});
}

// The calls of one pass from the source chooser to the report.
Calls survey_pass(const std::string& report, const std::string& ask_source = kAskSource) {
  return {"hide", ask_source, "show", kBusy, kBusyGone, report};
}
// The calls of one pass from the source chooser to the end of the survey.
Calls examined_pass() { return {"hide", kAskSource, "show", kBusy, kBusyGone}; }
Calls destination_pass() { return {"hide", kAskDestination, "show"}; }
Calls join(std::initializer_list<Calls> parts) {
  Calls all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string gamedef_with(const std::string& item) {
  return "name=Lumetra\r\nimagedirlist=['C:/ExtraImages/Cats'," + item + ",]\r\nsound=on\r\n";
}

// The program's run with the scenario tests' fitter.
void run(ui::ScriptedToolkit& toolkit, std::span<const std::string> arguments) {
  testing::StandInFitter fitter;
  mainer(toolkit, fitter, arguments);
}

using Disk = std::map<std::string, std::string>;
constexpr const char* kFolder = "<folder>";
// A path that the scenario's changes take off the disk.
constexpr const char* kGone = "<gone>";

struct Scenario {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<Answer> answers;
  // The calls after the opening ones (window made, titled, placed, drawn).
  Calls calls;
  // What the run adds to or changes on drive C:.
  Disk changes = {};
  // Changes the standard disk before the run; false when this machine cannot.
  bool (*prepare)(const TempDrive&) = nullptr;
  // Changes it while the user is about to give the answer of that number.
  void (*meanwhile)(const TempDrive&) = nullptr;
  std::size_t meanwhile_answer = 0;
};

const Disk kNewDogs{{"ExtraImages", kFolder},
                    {"ExtraImages/Dogs", kFolder},
                    {"ExtraImages/Dogs/a.jpg", kPicA},
                    {"ExtraImages/Dogs/b.bmp", kPicB},
                    {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Dogs'")}};

// Big's pictures, those too large fitted, copied into ExtraImages/Fit, with
// PNG on.
const Disk kBigFitted{{"ExtraImages", kFolder},
                      {"ExtraImages/Fit", kFolder},
                      {"ExtraImages/Fit/small.jpg", kPicA},
                      {"ExtraImages/Fit/large.jpg", copy_of(fitting::Format::jpeg, 1600, 1200)},
                      {"ExtraImages/Fit/tall.png", copy_of(fitting::Format::png, 899, 1200)},
                      {"ExtraImages/Fit/wide.bmp", copy_of(fitting::Format::bmp, 1500, 1200)},
                      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Fit'")}};
// What a run stores when it was told to make no copies: the one picture that
// fits.
const Disk kOnlySmallCopied{{"ExtraImages", kFolder},
                            {"ExtraImages/Fit", kFolder},
                            {"ExtraImages/Fit/small.jpg", kPicA},
                            {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Fit'")}};
bool with_png(const TempDrive& d) {
  d.write("velcon/games/gamedll.dll", "MZ" + game::testing::version_record(3, 2, 2, 12));
  return true;
}

// A phone's folder: a photo too large, HEIC pictures (one of them of the
// photo's name), a picture saved from a web page with transparent pixels,
// a scan, a small GIF, a WebP under a JPEG name, a picture that fits, and a
// HEIC that cannot be decoded.
bool lay_out_phone(const TempDrive& d) {
  d.write("Phone/IMG_0001.JPG", jpeg_picture(4032, 3024));
  d.write("Phone/IMG_0001.HEIC", other_form_picture("heif"));
  d.write("Phone/IMG_0002.heic", other_form_picture("heif"));
  d.write("Phone/saved.webp", other_form_picture("webp") + "transparent");
  d.write("Phone/scan.TIF", other_form_picture("tiff"));
  d.write("Phone/anim.gif", gif_picture(300, 200));
  d.write("Phone/photo.jpg", other_form_picture("webp"));
  d.write("Phone/small.jpg", kPicA);
  d.write("Phone/broken.heic", other_form_picture("heif") + "undecodable");
  return true;
}
bool lay_out_phone_with_png(const TempDrive& d) { return lay_out_phone(d) && with_png(d); }
// The calls of a run over the phone's folder that makes the copies.
Calls phone_calls() {
  return join(
      {examined_pass(),
       {copy_question(8)},
       fitting_pass(8),
       {"error Fitting pictures | 1 of 8 pictures could not be fitted: it could not be read "
        "as a picture.",
        "ask Found 8 useful files totalling about 0.0 MB | OK, Cancel"},
       destination_pass(),
       {kCompleted, "destroy"}});
}
// What a run over the phone's folder stores, PNG on or off.
Disk phone_copied(bool png) {
  const auto jpeg = [](std::uint32_t w, std::uint32_t h) {
    return copy_of(fitting::Format::jpeg, w, h);
  };
  Disk disk{{"ExtraImages", kFolder},
            {"ExtraImages/Fit", kFolder},
            {"ExtraImages/Fit/IMG_0001.JPG", jpeg(1600, 1200)},
            {"ExtraImages/Fit/IMG_0001.HEIC.jpg", jpeg(1600, 800)},
            {"ExtraImages/Fit/IMG_0002.jpg", jpeg(1600, 800)},
            {"ExtraImages/Fit/scan.jpg", jpeg(1600, 800)},
            {"ExtraImages/Fit/anim.jpg", jpeg(300, 200)},
            {"ExtraImages/Fit/photo.jpg", jpeg(1600, 800)},
            {"ExtraImages/Fit/small.jpg", kPicA},
            {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Fit'")}};
  if (png) {
    disk["ExtraImages/Fit/saved.png"] = copy_of(fitting::Format::png, 1600, 800);
  } else {
    disk["ExtraImages/Fit/saved.jpg"] = jpeg(1600, 800);
  }
  return disk;
}

// The first copy's write is refused: nothing is copied.
bool refuse_first_write(const TempDrive&) {
  platform::faults::arm(platform::faults::Step::write, 1, platform::faults::Cause::refused);
  return true;
}

const Scenario kScenarios[] = {
    // The start: arguments, the game question, the source loop.
    {"NoArgumentStartsInDriveC",
     {},
     {"C:/Pics", "OK", std::nullopt},
     join({survey_pass(kReportOfPics), destination_pass(), {"destroy"}}),
     {{"ExtraImages", kFolder}}},
    {"EmptyArgumentIsLikeNone",
     {""},
     {"C:/Pics", "OK", std::nullopt},
     join({survey_pass(kReportOfPics), destination_pass(), {"destroy"}}),
     {{"ExtraImages", kFolder}}},
    {"ArgumentGetsATrailingBackslash",
     {"C:\\Pics"},
     {"C:/Pics", "OK", std::nullopt},
     join({survey_pass(kReportOfPics, "askdir C:\\Pics\\ | " + kSourcePrompt + " | existing"),
           destination_pass(),
           {"destroy"}}),
     {{"ExtraImages", kFolder}}},
    {"ArgumentWithBackslashIsKept",
     {"C:\\Pics\\", "D:\\ignored"},
     {"C:/Pics", "OK", std::nullopt},
     join({survey_pass(kReportOfPics, "askdir C:\\Pics\\ | " + kSourcePrompt + " | existing"),
           destination_pass(),
           {"destroy"}}),
     {{"ExtraImages", kFolder}}},
    {"GameMissingAndNoEndsAtOnce",
     {},
     {"No"},
     {kGameMissing, "destroy"},
     {},
     [](const TempDrive& d) {
       return std::filesystem::remove(d.native("velcon/games/Lumetra.gamedef"));
     }},
    {"GameMissingQuestionClosedGoesOnWithoutPng",
     {},
     {std::nullopt, "C:/Pics", "OK", "C:/ExtraImages/Dogs"},
     join({{kGameMissing}, survey_pass(kReportOfPics), destination_pass(), {kMissing, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Dogs", kFolder},
      {"ExtraImages/Dogs/a.jpg", kPicA},
      {"ExtraImages/Dogs/b.bmp", kPicB}},
     [](const TempDrive& d) {
       d.write("velcon/games/gamedll.dll", game::testing::version_record(3, 2, 2, 12));
       return std::filesystem::remove(d.native("velcon/games/Lumetra.gamedef"));
     }},
    {"SourceCancelledEndsWithTheWindowHidden", {}, {std::nullopt}, {"hide", kAskSource, "destroy"}},
    {"SourceGivenAsEmptyTextIsCancelled", {}, {""}, {"hide", kAskSource, "destroy"}},
    {"CancelOnReportThenAnotherFolderStartsEmpty",
     {},
     {"C:/Pics", "Cancel", "C:/One", "OK", std::nullopt},
     join({survey_pass(kReportOfPics), survey_pass(kReportOfOne), destination_pass(), {"destroy"}}),
     {{"ExtraImages", kFolder}}},
    {"CancelOnReportThenChooserCancelled",
     {},
     {"C:/Pics", "Cancel", std::nullopt},
     join({survey_pass(kReportOfPics), {"hide", kAskSource, "destroy"}})},
    {"NoGoodFilesReturnsToTheBaseFolder",
     {"C:\\Start"},
     {"C:/Junk", "OK", std::nullopt},
     join({survey_pass(kNoGoodFiles, "askdir C:\\Start\\ | " + kSourcePrompt + " | existing"),
           {"hide", "askdir C:\\Start\\ | " + kSourcePrompt + " | existing", "destroy"}})},
    {"NoGoodFilesClosedAlsoReturns",
     {},
     {"C:/Missing", std::nullopt, std::nullopt},
     join({survey_pass(kNoGoodFiles), {"hide", kAskSource, "destroy"}})},

    // The whole run, and the PNG gate.
    {"WholeRunIntoANewFolder",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs", "OK"},
     join({survey_pass(kReportOfPics), destination_pass(), {kCompleted, "destroy"}}),
     kNewDogs},
    {"ReportClosedGoesOnLikeOk",
     {},
     {"C:/Pics", std::nullopt, "C:/ExtraImages/Dogs", std::nullopt},
     join({survey_pass(kReportOfPics), destination_pass(), {kCompleted, "destroy"}}),
     kNewDogs},
    {"PngAllowedFromRelease3_2_2_12",
     {},
     {"C:/Pics", "OK", std::nullopt},
     join({survey_pass("ask Found 3 useful files totalling about 0.0 MB | OK, Cancel"),
           destination_pass(),
           {"destroy"}}),
     {{"ExtraImages", kFolder}},
     [](const TempDrive& d) {
       d.write("velcon/games/gamedll.dll", "MZ" + game::testing::version_record(3, 2, 2, 12));
       return true;
     }},
    {"PngRefusedBeforeRelease3_2_2_12",
     {},
     {"C:/Pics", "OK", std::nullopt},
     join({survey_pass(kReportOfPics), destination_pass(), {"destroy"}}),
     {{"ExtraImages", kFolder}},
     [](const TempDrive& d) {
       d.write("velcon/games/gamedll.dll", "MZ" + game::testing::version_record(3, 2, 2, 11));
       return true;
     }},

    // The destination.
    {"DestinationCancelledCopiesNothing",
     {},
     {"C:/Pics", "OK", std::nullopt},
     join({survey_pass(kReportOfPics), destination_pass(), {"destroy"}}),
     {{"ExtraImages", kFolder}}},
    {"ExistingEmptyFolderWithoutQuestion",
     {},
     {"C:/One", "OK", "C:/Empty", "OK"},
     join({survey_pass(kReportOfOne), destination_pass(), {kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"Empty/one.jpeg", kOne},
      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/Empty'")}},
     [](const TempDrive& d) {
       d.make_folder("Empty");
       return true;
     }},
    {"FolderWithFilesRefusedThenAccepted",
     {},
     {"C:/Pics", "OK", "C:/Full", "Cancel", "C:/Full", std::nullopt, "C:/Full", "OK", "Replace",
      "OK"},
     join({survey_pass(kReportOfPics),
           destination_pass(),
           {kHasFiles},
           destination_pass(),
           {kHasFiles},
           destination_pass(),
           {kHasFiles, replace_question("C:/Full", {"a.jpg"}), kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"Full/a.jpg", kPicA},
      {"Full/b.bmp", kPicB},
      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/Full'")}},
     [](const TempDrive& d) {
       d.write("Full/a.jpg", "an older picture of the same name");
       return true;
     }},
    {"NewFolderTwoLevelsDown",
     {},
     {"C:/Pics", "OK", "C:\\Fresh\\Two", "OK"},
     join({survey_pass(kReportOfPics), destination_pass(), {kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"Fresh", kFolder},
      {"Fresh/Two", kFolder},
      {"Fresh/Two/a.jpg", kPicA},
      {"Fresh/Two/b.bmp", kPicB},
      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:\\\\Fresh\\\\Two'")}}},
    {"DestinationThatIsAFileGoesBackToTheSource",
     {},
     {"C:/Pics", "OK", "C:/AFile", "C:/One", "OK", std::nullopt},
     join({survey_pass(kReportOfPics),
           destination_pass(),
           {kCreateFailed},
           survey_pass(kReportOfOne),
           destination_pass(),
           {"destroy"}}),
     {{"ExtraImages", kFolder}},
     [](const TempDrive& d) {
       d.write("AFile", "not a folder");
       return true;
     }},
    {"ChosenFolderBelowAFileCannotBeMade",
     {},
     {"C:/Pics", "OK", "C:/AFile/below", std::nullopt},
     join({survey_pass(kReportOfPics),
           destination_pass(),
           {kCreateFailed, "hide", kAskSource, "destroy"}}),
     {{"ExtraImages", kFolder}},
     [](const TempDrive& d) {
       d.write("AFile", "not a folder");
       return true;
     }},
    {"SourceFolderAsDestinationLeavesPicturesAlone",
     {},
     {"C:/Pics", "OK", "C:/Pics", "OK", "OK"},
     join({survey_pass(kReportOfPics), destination_pass(), {kHasFiles, kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder}, {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/Pics'")}}},

    // The closing outcomes.
    {"FolderListedAlready",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Cats"},
     join({survey_pass(kReportOfPics), destination_pass(), {kListed, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Cats", kFolder},
      {"ExtraImages/Cats/a.jpg", kPicA},
      {"ExtraImages/Cats/b.bmp", kPicB}}},
    {"NoListLine",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs"},
     join({survey_pass(kReportOfPics), destination_pass(), {kMissing, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Dogs", kFolder},
      {"ExtraImages/Dogs/a.jpg", kPicA},
      {"ExtraImages/Dogs/b.bmp", kPicB}},
     [](const TempDrive& d) {
       d.write("velcon/games/Lumetra.gamedef", "name=Lumetra\nImageDirList=['C:/x',]\n");
       return true;
     }},

    // Failures that must not be reported as success.
    {"FailedCopyNamesThePictureAndLeavesTheGameAlone",
     {},
     {"C:/One", "OK", "C:/Locked"},
     join({survey_pass(kReportOfOne),
           destination_pass(),
           {"error Copying pictures | Unable to copy C:/One/one.jpeg: the program may not write in "
            "C:/Locked.\nNo picture was copied; Lumetra.gamedef was not changed.",
            "destroy"}}),
     {{"ExtraImages", kFolder}},
     [](const TempDrive& d) {
       d.make_folder("Locked");
       return d.make_unwritable("Locked");
     }},
    // A destination without room for the copies is told before anything is
    // copied, and the destination is asked again.
    {"DestinationWithoutRoomIsAskedAgain",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs", std::nullopt},
     join({survey_pass(kReportOfPics),
           destination_pass(),
           {"error Copying pictures | Not enough room in C:/ExtraImages/Dogs.\nThe pictures need "
            "0.1 MB; 0.0 MB are free."},
           destination_pass(),
           {"destroy"}}),
     {{"ExtraImages", kFolder}},
     [](const TempDrive&) {
       platform::faults::limit_room(1000);
       return true;
     }},
    // A disk that tells no size (FAT or a Samba share through FUSE) has room
    // unknown: the copy goes on, and the disk says when it is full.
    {"DiskOfNoSizeTakesThePictures",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs", "OK"},
     join({survey_pass(kReportOfPics), destination_pass(), {kCompleted, "destroy"}}),
     kNewDogs,
     [](const TempDrive&) {
       platform::faults::make_sizeless(true);
       return true;
     }},
    {"DiskOfNoSizeThatFillsUpSaysSo",
     {},
     {"C:/Same", "OK", "C:/ExtraImages/Dogs"},
     join({survey_pass(kReportOfPics, kAskSource),
           destination_pass(),
           {"error Copying pictures | Unable to copy C:/Same/<second>: there is no room left in "
            "C:/ExtraImages/Dogs.\n1 picture is in the destination folder; Lumetra.gamedef was "
            "not changed.",
            "destroy"}}),
     {{"ExtraImages", kFolder}, {"ExtraImages/Dogs", kFolder}, {"ExtraImages/Dogs/<first>", kPicA}},
     [](const TempDrive&) {
       platform::faults::arm(platform::faults::Step::write, 2, platform::faults::Cause::no_room);
       platform::faults::make_sizeless(true);
       return true;
     }},
    // What a killed run left in the destination (its process gone) is no
    // file of the user's: it goes before the room is counted, and the folder
    // is taken without the question of its files.
    {"KilledRunsLeftoversGoBeforeTheRoomIsCounted",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs", "OK"},
     join({survey_pass(kReportOfPics), destination_pass(), {kCompleted, "destroy"}}),
     {{"ExtraImages/Dogs/a.jpg", kPicA},
      {"ExtraImages/Dogs/b.bmp", kPicB},
      {"ExtraImages/Dogs/.vantrel-copy-999999999-0.tmp", kGone},
      {"ExtraImages/Dogs/.vantrel-copy-999999999-1.tmp", kGone},
      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Dogs'")}},
     [](const TempDrive& d) {
       // A process id no process has: the kernel's largest is far below it.
       d.write("ExtraImages/Dogs/.vantrel-copy-999999999-0.tmp", std::string(5000, 'x'));
       d.write("ExtraImages/Dogs/.vantrel-copy-999999999-1.tmp", std::string(5000, 'x'));
       // Room for the pictures (three blocks of 4096 bytes) only once the
       // leftovers are gone.
       platform::faults::limit_room(3000);
       return true;
     }},
    // Names that begin with "." are no pictures of the user's: a phone's
    // deleted and unfinished photos, macOS's resource forks.
    {"HiddenNamesAreNoPictures",
     {},
     {"C:/Phone", "OK", "C:/ExtraImages/Dogs", "OK"},
     join({survey_pass("ask Found 1 useful files totalling about 0.0 MB | OK, Cancel", kAskSource),
           destination_pass(),
           {kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Dogs", kFolder},
      {"ExtraImages/Dogs/IMG_0001.JPG", kPicA},
      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Dogs'")}},
     [](const TempDrive& d) {
       d.write("Phone/IMG_0001.JPG", kPicA);
       d.write("Phone/.trashed-1700000000-IMG_0009.JPG", kPicA);
       d.write("Phone/.pending-1700000000-IMG_0010.JPG", kPicA);
       d.write("Phone/._IMG_0001.JPG", kPicA);
       return true;
     }},
    // A disk that refuses a copy's name (FAT through FUSE refuses names
    // outside ASCII) is told by the name, not as a folder the program may
    // not write in.
    {"RefusedNameIsToldByItsName",
     {},
     {"C:/Same", "OK", "C:/ExtraImages/Dogs"},
     join({survey_pass(kReportOfPics, kAskSource),
           destination_pass(),
           {"error Copying pictures | Unable to copy C:/Same/<second>: the disk of "
            "C:/ExtraImages/Dogs refused its name, <second>.\n1 picture is in the destination "
            "folder; Lumetra.gamedef was not changed.",
            "destroy"}}),
     {{"ExtraImages", kFolder}, {"ExtraImages/Dogs", kFolder}, {"ExtraImages/Dogs/<first>", kPicA}},
     [](const TempDrive&) {
#ifdef _WIN32
       // Windows refuses a name it cannot hold (ERROR_INVALID_NAME) before
       // anything is written; a refused rename there is the file's, not
       // the name's.
       return false;
#else
       platform::faults::arm(platform::faults::Step::rename, 2, platform::faults::Cause::refused);
       return true;
#endif
     }},
    // A copy that fails part way says why, and how many pictures are there.
    {"CopyWithoutRoomPartWaySaysSo",
     {},
     {"C:/Same", "OK", "C:/ExtraImages/Dogs"},
     join({survey_pass(kReportOfPics, kAskSource),
           destination_pass(),
           {"error Copying pictures | Unable to copy C:/Same/<second>: there is no room left in "
            "C:/ExtraImages/Dogs.\n1 picture is in the destination folder; Lumetra.gamedef was "
            "not changed.",
            "destroy"}}),
     {{"ExtraImages", kFolder}, {"ExtraImages/Dogs", kFolder}, {"ExtraImages/Dogs/<first>", kPicA}},
     [](const TempDrive&) {
       platform::faults::arm(platform::faults::Step::write, 2, platform::faults::Cause::no_room);
       return true;
     }},
    // Nothing was copied: the folder the run made for the pictures goes too.
    {"CopyRefusedSaysSo",
     {},
     {"C:/Same", "OK", "C:/ExtraImages/Dogs"},
     join({survey_pass(kReportOfPics, kAskSource),
           destination_pass(),
           {"error Copying pictures | Unable to copy C:/Same/<first>: the program may not write in "
            "C:/ExtraImages/Dogs.\nNo picture was copied; Lumetra.gamedef was not changed.",
            "destroy"}}),
     {{"ExtraImages", kFolder}},
     refuse_first_write},
    // Two levels made, nothing copied: both go, the folders there before stay.
    {"NothingCopiedLeavesNoFolderTheRunMade",
     {},
     {"C:/Same", "OK", "C:/ExtraImages/X1/X2"},
     join({survey_pass(kReportOfPics, kAskSource),
           destination_pass(),
           {"error Copying pictures | Unable to copy C:/Same/<first>: the program may not write in "
            "C:/ExtraImages/X1/X2.\nNo picture was copied; Lumetra.gamedef was not changed.",
            "destroy"}}),
     {{"ExtraImages", kFolder}},
     refuse_first_write},
    // A disk that fails part way through the folders: the one made goes.
    {"FolderHalfMadeIsTakenAwayAgain",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/X1/X2", std::nullopt},
     join({survey_pass(kReportOfPics),
           destination_pass(),
           {kCreateFailed, "hide", kAskSource, "destroy"}}),
     {{"ExtraImages", kFolder}},
     [](const TempDrive&) {
       // X1 is made, X2 fails.
       platform::faults::arm(platform::faults::Step::make_folder, 2);
       return true;
     }},
    {"PictureThatCannotBeReadSaysSo",
     {},
     {"C:/Same", "OK", "C:/ExtraImages/Dogs"},
     join(
         {survey_pass(kReportOfPics, kAskSource),
          destination_pass(),
          {"error Copying pictures | Unable to copy C:/Same/<second>: the picture can no longer be "
           "read.\n1 picture is in the destination folder; Lumetra.gamedef was not changed.",
           "destroy"}}),
     {{"ExtraImages", kFolder}, {"ExtraImages/Dogs", kFolder}, {"ExtraImages/Dogs/<first>", kPicA}},
     [](const TempDrive&) {
       platform::faults::arm(platform::faults::Step::read, 2);
       return true;
     }},
    // The copies are made; the second cannot take its name.
    {"CopyThatCannotTakeItsNameSaysSo",
     {},
     {"C:/Same", "OK", "C:/ExtraImages/Dogs"},
     join({survey_pass(kReportOfPics, kAskSource),
           destination_pass(),
           {"error Copying pictures | Unable to copy C:/Same/<second>: the disk reported an "
            "error.\n1 picture is in the destination folder; Lumetra.gamedef was not changed.",
            "destroy"}}),
     {{"ExtraImages", kFolder}, {"ExtraImages/Dogs", kFolder}, {"ExtraImages/Dogs/<first>", kPicA}},
     [](const TempDrive&) {
       platform::faults::arm(platform::faults::Step::rename, 2);
       return true;
     }},
    {"GameFileThatCannotBeRewrittenIsLeftWhole",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs"},
     join({survey_pass(kReportOfPics), destination_pass(), {kUpdateFailed, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Dogs", kFolder},
      {"ExtraImages/Dogs/a.jpg", kPicA},
      {"ExtraImages/Dogs/b.bmp", kPicB}},
     [](const TempDrive& d) { return d.make_unwritable("velcon/games"); }},

    // Names found as Wine finds them, and names the survey and the copy agree on.
    {"GameInstalledInFoldersOfOtherLetterCaseIsFound",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs", "OK"},
     join({survey_pass("ask Found 3 useful files totalling about 0.0 MB | OK, Cancel"),
           destination_pass(),
           {kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Dogs", kFolder},
      {"ExtraImages/Dogs/a.jpg", kPicA},
      {"ExtraImages/Dogs/b.bmp", kPicB},
      {"ExtraImages/Dogs/d.png", png_picture(640, 480)},
      {"Velcon/Games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Dogs'")}},
     [](const TempDrive& d) {
       std::filesystem::remove_all(d.native("velcon"));
       d.write("Velcon/Games/Lumetra.gamedef", kGamedef);
       d.write("Velcon/Games/gamedll.dll", "MZ" + game::testing::version_record(3, 2, 2, 12));
       return true;
     }},
    {"PictureRootOfOtherLetterCaseIsTheRoot",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs", "OK"},
     join({survey_pass(kReportOfPics), destination_pass(), {kCompleted, "destroy"}}),
     {{"extraimages/Dogs", kFolder},
      {"extraimages/Dogs/a.jpg", kPicA},
      {"extraimages/Dogs/b.bmp", kPicB},
      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Dogs'")}},
     [](const TempDrive& d) {
       d.make_folder("extraimages");
       return true;
     }},
#ifndef _WIN32
    {"PictureWithABackslashInItsNameIsCopied",
     {},
     {"C:/Odd", "OK", "C:/ExtraImages/Dogs", "OK"},
     join({survey_pass("ask Found 1 useful files totalling about 0.0 MB | OK, Cancel"),
           destination_pass(),
           {kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Dogs", kFolder},
      {"ExtraImages/Dogs/back_slash.jpg", kPicA},
      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Dogs'")}},
     [](const TempDrive& d) {
       d.write("Odd/back\\slash.jpg", kPicA);
       return true;
     }},
    // A FIFO at the game's paths is a file that cannot be read: no version,
    // no list line, and nothing waits for a writer.
    {"FifosAtTheGamePathsAreUnreadableFiles",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs"},
     join({survey_pass(kReportOfPics), destination_pass(), {kMissing, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Dogs", kFolder},
      {"ExtraImages/Dogs/a.jpg", kPicA},
      {"ExtraImages/Dogs/b.bmp", kPicB}},
     [](const TempDrive& d) {
       std::filesystem::remove(d.native("velcon/games/Lumetra.gamedef"));
       return ::mkfifo(d.native("velcon/games/Lumetra.gamedef").c_str(), 0644) == 0 &&
              ::mkfifo(d.native("velcon/games/gamedll.dll").c_str(), 0644) == 0;
     }},
    {"GameLibraryThatIsADeviceGivesNoVersion",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs", "OK"},
     join({survey_pass(kReportOfPics), destination_pass(), {kCompleted, "destroy"}}),
     kNewDogs,
     [](const TempDrive& d) {
       std::filesystem::create_symlink("/dev/zero", d.native("velcon/games/gamedll.dll"));
       return true;
     }},
#endif
    // Copies that fit of pictures too large for the game, on request only.
    {"LargePicturesFittedOnYesJoinTheRun",
     {},
     {"C:/Big", "Yes", "OK", "C:/ExtraImages/Fit", "OK"},
     join({examined_pass(),
           {fit_question(4)},
           fitting_pass(4),
           {unreadable_among(4), "ask Found 4 useful files totalling about 0.0 MB | OK, Cancel"},
           destination_pass(),
           {kCompleted, "destroy"}}),
     kBigFitted,
     with_png},
    {"LargePicturesNotFittedOnNo",
     {},
     {"C:/Big", "No", "OK", "C:/ExtraImages/Fit", "OK"},
     join({examined_pass(),
           {fit_question(3), kReportOfOneSmall},
           destination_pass(),
           {kCompleted, "destroy"}}),
     kOnlySmallCopied},
    {"LargePicturesQuestionClosedIsNo",
     {},
     {"C:/Big", std::nullopt, "OK", "C:/ExtraImages/Fit", "OK"},
     join({examined_pass(),
           {fit_question(3), kReportOfOneSmall},
           destination_pass(),
           {kCompleted, "destroy"}}),
     kOnlySmallCopied},
    // A GIF the game would show but for its size becomes a JPEG of its name.
    {"LargeGifUnderAJpegNameIsCopiedAsAJpeg",
     {},
     {"C:/Gifs", "Yes", "OK", "C:/ExtraImages/Fit", "OK"},
     join({examined_pass(),
           {fit_question(1)},
           fitting_pass(1),
           {kReportOfOneSmall},
           destination_pass(),
           {kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Fit", kFolder},
      {"ExtraImages/Fit/gif.jpg", copy_of(fitting::Format::jpeg, 1200, 1200)},
      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Fit'")}},
     [](const TempDrive& d) {
       d.write("Gifs/gif.jpg", gif_picture(2000, 2000));
       return true;
     }},
    // Pictures in forms the game cannot show: one question for them and the
    // large photo, copies named after their sources, PNG only where shown.
    {"PhonePicturesBecomeJpegsNamedAfterThem",
     {},
     {"C:/Phone", "Yes", "OK", "C:/ExtraImages/Fit", "OK"},
     phone_calls(),
     phone_copied(false),
     lay_out_phone},
    {"PhonePictureWithTransparencyBecomesAPngWhereTheGameShowsPng",
     {},
     {"C:/Phone", "Yes", "OK", "C:/ExtraImages/Fit", "OK"},
     phone_calls(),
     phone_copied(true),
     lay_out_phone_with_png},
    {"PhonePicturesNotCopiedOnNo",
     {},
     {"C:/Phone", "No", "OK", "C:/ExtraImages/Fit", "OK"},
     join({examined_pass(),
           {copy_question(8), kReportOfOneSmall},
           destination_pass(),
           {kCompleted, "destroy"}}),
     kOnlySmallCopied,
     lay_out_phone},
    {"NothingFittedIsNoGoodFiles",
     {},
     {"C:/Broken", "Yes", "OK", std::nullopt},
     join({examined_pass(),
           {fit_question(1)},
           fitting_pass(1),
           {unreadable_among(1), kNoGoodFiles, "hide", kAskSource, "destroy"}}),
     {},
     [](const TempDrive& d) {
       d.write("Broken/broken.jpg", jpeg_picture(3000, 3000) + "undecodable");
       return true;
     }},
    {"CancelOnReportAfterFittingAsksAgain",
     {},
     {"C:/Big", "Yes", "Cancel", "C:/Big", "No", "OK", std::nullopt},
     join({examined_pass(),
           {fit_question(3)},
           fitting_pass(3),
           {unreadable_among(3), "ask Found 3 useful files totalling about 0.0 MB | OK, Cancel"},
           examined_pass(),
           {fit_question(3), kReportOfOneSmall},
           destination_pass(),
           {"destroy"}}),
     {{"ExtraImages", kFolder}}},

    // The source folder is only read: fitted copies keep their pictures'
    // names, so the source itself, however it is spelt, is no destination
    // for them.
    {"SourceFolderIsRefusedAsTheDestinationOfFittedCopies",
     {},
     {"C:/Big", "Yes", "OK", "C:/Big", "C:\\BIG\\", "C:/ExtraImages/Fit", "OK"},
     join({examined_pass(),
           {fit_question(4)},
           fitting_pass(4),
           {unreadable_among(4), "ask Found 4 useful files totalling about 0.0 MB | OK, Cancel"},
           destination_pass(),
           {kWouldReplace},
           destination_pass(),
           {kWouldReplace},
           destination_pass(),
           {kCompleted, "destroy"}}),
     kBigFitted,
     with_png},
    {"SourceFolderIsADestinationLikeAnyWithoutFittedCopies",
     {},
     {"C:/Big", "No", "OK", "C:/Big", "OK", "OK"},
     join({examined_pass(),
           {fit_question(3), kReportOfOneSmall},
           destination_pass(),
           {kHasFiles, kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder}, {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/Big'")}}},

    // The copy copies what the survey accepted: a picture that changed since
    // is examined again, and left out, with a word, once it is no picture
    // within the limits.
    {"PictureSwappedForATextFileAfterTheSurveyIsLeftOut",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs", "OK"},
     join({survey_pass(kReportOfPics), destination_pass(), {kOneChanged, kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Dogs", kFolder},
      {"ExtraImages/Dogs/b.bmp", kPicB},
      {"Pics/a.jpg", "no picture, just text"},
      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Dogs'")}},
     nullptr,
     [](const TempDrive& d) { d.write("Pics/a.jpg", "no picture, just text"); },
     2},
    {"PictureSwappedForALargerOneAfterTheSurveyIsLeftOut",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs", "OK"},
     join({survey_pass(kReportOfPics), destination_pass(), {kOneChanged, kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Dogs", kFolder},
      {"ExtraImages/Dogs/b.bmp", kPicB},
      {"Pics/a.jpg", jpeg_picture(4032, 3024)},
      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Dogs'")}},
     nullptr,
     [](const TempDrive& d) { d.write("Pics/a.jpg", jpeg_picture(4032, 3024)); },
     2},
    {"PictureChangedButStillWithinTheLimitsIsCopiedAsItIsNow",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs", "OK"},
     join({survey_pass(kReportOfPics), destination_pass(), {kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Dogs", kFolder},
      {"ExtraImages/Dogs/a.jpg", gif_picture(800, 600) + "retouched"},
      {"ExtraImages/Dogs/b.bmp", kPicB},
      {"Pics/a.jpg", gif_picture(800, 600) + "retouched"},
      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Dogs'")}},
     nullptr,
     [](const TempDrive& d) { d.write("Pics/a.jpg", gif_picture(800, 600) + "retouched"); },
     2},
    {"PictureRemovedAfterTheSurveyIsLeftOut",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs", "OK"},
     join({survey_pass(kReportOfPics), destination_pass(), {kOneChanged, kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Dogs", kFolder},
      {"ExtraImages/Dogs/a.jpg", kPicA},
      {"Pics/b.bmp", kGone},
      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Dogs'")}},
     nullptr,
     [](const TempDrive& d) { std::filesystem::remove(d.native("Pics/b.bmp")); },
     2},
    // A fitted copy is checked against what the fitting step wrote.
    {"FittedCopyChangedBeforeTheCopyIsLeftOut",
     {},
     {"C:/Huge", "Yes", "OK", "C:/ExtraImages/Fit", "OK"},
     join({examined_pass(),
           {fit_question(1)},
           fitting_pass(1),
           {kReportOfOneSmall},
           destination_pass(),
           {kOneChanged, kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Fit", kFolder},
      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Fit'")}},
     [](const TempDrive& d) {
       d.write("Huge/huge.jpg", jpeg_picture(4032, 3024));
       return true;
     },
     [](const TempDrive&) {
       // The copies' folder is the one folder of the program's own in the
       // temporary place that this process made.
       const auto place = std::filesystem::path(platform::TemporaryFolder::place());
       const std::string mine = std::string(platform::TemporaryFolder::kNameStart) +
                                std::to_string(platform::this_process()) + "-";
       for (const auto& entry : std::filesystem::directory_iterator(place)) {
         if (entry.path().filename().string().starts_with(mine)) {
           std::ofstream(entry.path() / "huge.jpg", std::ios::binary | std::ios::trunc)
               << "not the copy that was made";
         }
       }
     },
     2},
#ifndef _WIN32
    {"LargePictureWithABackslashInItsNameIsFitted",
     {},
     {"C:/Odd", "Yes", "OK", "C:/ExtraImages/Dogs", "OK"},
     join({examined_pass(),
           {fit_question(1)},
           fitting_pass(1),
           {kReportOfOneSmall},
           destination_pass(),
           {kCompleted, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Dogs", kFolder},
      {"ExtraImages/Dogs/back_slash.jpg", copy_of(fitting::Format::jpeg, 1600, 1200)},
      {"velcon/games/Lumetra.gamedef", gamedef_with("'C:/ExtraImages/Dogs'")}},
     [](const TempDrive& d) {
       d.write("Odd/back\\slash.jpg", jpeg_picture(4032, 3024));
       return true;
     }},
#endif

    {"ReadOnlyGameFileIsLeftAsItWas",
     {},
     {"C:/Pics", "OK", "C:/ExtraImages/Dogs"},
     join({survey_pass(kReportOfPics), destination_pass(), {kUpdateFailed, "destroy"}}),
     {{"ExtraImages", kFolder},
      {"ExtraImages/Dogs", kFolder},
      {"ExtraImages/Dogs/a.jpg", kPicA},
      {"ExtraImages/Dogs/b.bmp", kPicB}},
     [](const TempDrive& d) {
       d.make_read_only("velcon/games/Lumetra.gamedef");
       return true;
     }},
};

// The paths where two disks differ, so that a failure names them rather than
// printing every picture's bytes.
std::string differences(const Disk& expected, const Disk& actual) {
  std::string text;
  for (const auto& [path, content] : expected) {
    const auto it = actual.find(path);
    if (it == actual.end()) {
      text += "missing: " + path + "\n";
    } else if (it->second != content) {
      text += "differs: " + path +
              (content.size() < 200 ? " (expected " + content + ", got " + it->second + ")" : "") +
              "\n";
    }
  }
  for (const auto& [path, content] : actual) {
    if (expected.count(path) == 0) text += "unexpected: " + path + "\n";
  }
  return text;
}

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

void lay_out_standard_disk(const TempDrive& drive) {
  drive.write("velcon/games/Lumetra.gamedef", kGamedef);
  drive.write("Pics/a.jpg", kPicA);
  drive.write("Pics/b.bmp", kPicB);
  // Under a name no game release shows and no other form has.
  drive.write("Pics/c.pcx", gif_picture(640, 480));
  drive.write("Pics/d.png", png_picture(640, 480));
  drive.write("One/one.jpeg", kOne);
  // Two pictures alike, for failures of the one copied second, whichever
  // the system lists first.
  drive.write("Same/x.jpg", kPicA);
  drive.write("Same/y.jpg", kPicA);
  drive.write("Junk/notes.jpg", "no picture here");
  drive.make_folder("Start");
  // Pictures too large for the game, and one that fits.
  drive.write("Big/small.jpg", kPicA);
  drive.write("Big/large.jpg", jpeg_picture(4032, 3024));
  drive.write("Big/tall.png", png_picture(1200, 1601));
  drive.write("Big/wide.bmp", bmp_picture(2000, 1600));
  drive.write("Big/broken.jpg", jpeg_picture(3000, 3000) + "undecodable");
}

// The text with "<first>" and "<second>" as the pictures of C:/Same in the
// order the system lists them.
std::string in_listing_order(std::string text) {
  const auto names = platform::list_folder("C:/Same");
  if (!names || names->size() != 2) return text;
  for (const auto& [mark, name] : {std::pair{"<first>", (*names)[0]}, {"<second>", (*names)[1]}}) {
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
      text.replace(at, std::string_view(mark).size(), name);
    }
  }
  return text;
}

class RunScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(RunScenario, CallsInOrderAndTheDiskAfterwards) {
  const Scenario& scenario = GetParam();
  TempDrive drive;
  lay_out_standard_disk(drive);
  if (scenario.prepare != nullptr && !scenario.prepare(drive)) {
    GTEST_SKIP() << "this machine cannot set the scene up";
  }
  Disk expected = drive.snapshot();
  for (const auto& [path, content] : scenario.changes) {
    if (content == kGone) {
      expected.erase(in_listing_order(path));
    } else {
      expected[in_listing_order(path)] = content;
    }
  }

  ui::ScriptedToolkit toolkit(scenario.answers);
  if (scenario.meanwhile != nullptr) {
    toolkit.meanwhile(scenario.meanwhile_answer, [&] { scenario.meanwhile(drive); });
  }
  run(toolkit, scenario.arguments);
  platform::faults::disarm();

  Calls calls = {"create", "title Vantrel for Lumetra 0.4", "geometry 800x600+0+0", "draw"};
  for (const auto& call : scenario.calls) calls.push_back(in_listing_order(call));
  EXPECT_EQ(toolkit.calls(), calls);
  EXPECT_EQ(toolkit.answers_left(), 0u);
  EXPECT_EQ(differences(expected, drive.snapshot()), "");
}

INSTANTIATE_TEST_SUITE_P(Installer, RunScenario, ::testing::ValuesIn(kScenarios),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RunTest, TwoRunsIntoTheSameFolderReplaceTheFirstCopies) {
  TempDrive drive;
  lay_out_standard_disk(drive);
  ui::ScriptedToolkit first({"C:/Pics", "OK", "C:/ExtraImages/Dogs", "OK"});
  run(first, {});
  const std::string newer = gif_picture(800, 600) + "newer";
  drive.write("Pics/a.jpg", newer);
  ui::ScriptedToolkit second({"C:/Pics", "OK", "C:/ExtraImages/Dogs", "OK", "Replace"});
  run(second, {});

  // Only the picture that changed is asked about.
  const Calls tail(second.calls().end() - 5, second.calls().end());
  EXPECT_EQ(tail, (Calls{"show", kHasFiles, replace_question("C:/ExtraImages/Dogs", {"a.jpg"}),
                         kListed, "destroy"}));
  const Disk disk = drive.snapshot();
  EXPECT_EQ(disk.at("ExtraImages/Dogs/a.jpg"), newer);
  EXPECT_EQ(disk.at("ExtraImages/Dogs/b.bmp"), kPicB);
  EXPECT_EQ(disk.at("velcon/games/Lumetra.gamedef"), gamedef_with("'C:/ExtraImages/Dogs'"));
}

// While the run works without waiting for the user (the survey, the fitting,
// the copy), it lets the toolkit keep the windows alive between one file and
// the next, so that a desktop never takes the program for hung.
TEST(RunTest, WindowsAreKeptAliveWhileTheRunWorks) {
  TempDrive drive;
  lay_out_standard_disk(drive);
  with_png(drive);
  ui::ScriptedToolkit toolkit({"C:/Big", "Yes", "OK", "C:/ExtraImages/Fit", "OK"});
  run(toolkit, {});
  const Calls& calls = toolkit.calls();
  const auto at = [&](const std::string& call, std::size_t from = 0) {
    return static_cast<std::size_t>(
        std::find(calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end(), call) -
        calls.begin());
  };
  const std::size_t examining = at(kBusy);
  const std::size_t examined = at(kBusyGone, examining);
  const std::size_t fitting = at(kBusyFitting, examined);
  const std::size_t fitted = at(kBusyGone, fitting);
  const std::size_t chosen = at("show", at(kAskDestination, fitted));
  ASSERT_LT(chosen, calls.size());
  // Big holds six pictures; four are fitted.
  EXPECT_GE(toolkit.keep_alives_between(examining, examined), 6u);
  EXPECT_GE(toolkit.keep_alives_between(fitting, fitted), 4u);
  // The copy runs beside the run's thread, which waits in the toolkit's
  // event loop until it ends: at least once, however quick the copy (a slow
  // one's waits are counted in ASlowCopyShowsTheBusyWindowWithItsCount).
  EXPECT_GE(toolkit.keep_alives_between(chosen, calls.size()), 1u);
}

// A copy onto a slow disk runs beside the windows, which the run's thread
// keeps answering; after about a second the busy window says what is being
// copied, and goes when the copy ends. (Each picture here takes 0.8 s to
// open, as on a stick that sleeps between files.)
TEST(RunTest, ASlowCopyShowsTheBusyWindowWithItsCount) {
  TempDrive drive;
  lay_out_standard_disk(drive);
  ui::ScriptedToolkit toolkit({"C:/Same", "OK", "C:/ExtraImages/Dogs", "OK"});
  toolkit.meanwhile(2, [] {
    platform::faults::watch_opens(
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(800)); });
  });
  run(toolkit, {});
  platform::faults::watch_opens(nullptr);
  const Calls& calls = toolkit.calls();
  const auto copying = std::find(calls.begin(), calls.end(), "busy Busy copying pictures...");
  ASSERT_NE(copying, calls.end()) << ::testing::PrintToString(calls);
  // The window comes while the second picture is copied; on a loaded machine
  // the first may still be on its way then, and is counted first.
  Calls shown(copying, calls.end());
  if (shown.size() > 1 && shown[1] == "busy status 1 of 2 (0.0 of 0.0 MB)") {
    shown.erase(shown.begin() + 1);
  }
  EXPECT_EQ(shown, (Calls{"busy Busy copying pictures...", "busy status 2 of 2 (0.0 of 0.0 MB)",
                          "busy closed", kCompleted, "destroy"}))
      << ::testing::PrintToString(Calls(copying, calls.end()));
  // Waiting in the toolkit's event loop all through.
  EXPECT_GE(toolkit.keep_alives_between(static_cast<std::size_t>(copying - calls.begin()) - 3,
                                        static_cast<std::size_t>(copying - calls.begin()) + 2),
            10u);
  EXPECT_EQ(drive.snapshot().at("ExtraImages/Dogs/x.jpg"), kPicA);
}

// A quick copy shows nothing: no window that flashes up.
TEST(RunTest, AQuickCopyShowsNoBusyWindow) {
  TempDrive drive;
  lay_out_standard_disk(drive);
  ui::ScriptedToolkit toolkit({"C:/Pics", "OK", "C:/ExtraImages/Dogs", "OK"});
  run(toolkit, {});
  const Calls& calls = toolkit.calls();
  EXPECT_EQ(Calls(calls.end() - 5, calls.end()),
            (Calls{"hide", kAskDestination, "show", kCompleted, "destroy"}));
}

// A folder whose name Windows cannot hold is one the game cannot open: it is
// refused as a folder that cannot be created, before anything is made, on
// both systems (Windows would make "Dest" of "Dest." and then fail the copy).
// Runs into the destination answered as typed (a path below the Wine prefix
// itself, outside its drive C:, when below_prefix) and checks that it was
// refused as a folder that cannot be created, back to the source chooser,
// with nothing made but the picture root.
void expect_refused_before_anything_is_made(std::string typed, bool below_prefix = false) {
  TempDrive drive;
  lay_out_standard_disk(drive);
  const std::filesystem::path prefix = drive.native("x").parent_path().parent_path();
  if (below_prefix) typed = (prefix / typed).string();
  Disk expected = drive.snapshot();
  expected["ExtraImages"] = kFolder;
  ui::ScriptedToolkit toolkit({"C:/Pics", "OK", typed, std::nullopt});
  run(toolkit, {});
  const Calls tail(toolkit.calls().end() - 7, toolkit.calls().end());
  EXPECT_EQ(tail,
            (Calls{"hide", kAskDestination, "show", kCreateFailed, "hide", kAskSource, "destroy"}))
      << typed;
  EXPECT_EQ(differences(expected, drive.snapshot()), "") << typed;
  // Nothing outside drive C: either: no drive, no folder of a local path.
  EXPECT_FALSE(std::filesystem::exists(prefix / "dosdevices/q:")) << typed;
  EXPECT_FALSE(std::filesystem::exists(prefix / "outside")) << typed;
}

TEST(RunTest, NamesWindowsCannotHoldAreRefusedBeforeAnythingIsMade) {
  const std::string names[] = {"a<b", "Bad|Name",       "why?",      "star*",   "a>b",
                               "a:b", "say \"cheese\"", "tab\tname", "Dest.",   "Dest   ",
                               "CON", "nul.txt",        "Com1",      "LPT9.jpg"};
  for (const std::string& name : names)
    expect_refused_before_anything_is_made("C:/ExtraImages/" + name);
}

#ifndef _WIN32
// The game reaches only folders on its drives; a folder outside every one of
// them never goes into its file, and nothing is made for it.
TEST(RunTest, AFolderNoDriveReachesIsRefusedBeforeAnythingIsMade) {
  expect_refused_before_anything_is_made("outside/Pics", true);
}
#endif

#ifndef _WIN32
// Typed as the Windows picker takes them: a drive the prefix does not have,
// and a share, are folders that cannot be created, and nothing is made.
TEST(RunTest, AMissingDriveOrAShareIsAFolderThatCannotBeCreated) {
  for (const char* typed : {"Q:\\", "Q:\\Pics", "\\\\server\\share", "//server/share"}) {
    expect_refused_before_anything_is_made(typed);
  }
}
#endif

// Each write, flush, rename and close that the run makes is made to fail in
// turn. Whichever fails, no picture's name holds a cut-short file, a picture
// that was there keeps its bytes unless its whole replacement took its place,
// a new picture whose copy failed is absent, no temporary file stays behind,
// the game file keeps its old bytes, and the run says what failed instead of
// saying it completed.
TEST(RunTest, EveryFailedStepLeavesWholeFilesAndSaysSo) {
  using platform::faults::Step;
  const std::string older = "the older picture of that name";
  for (const Step step : {Step::write, Step::flush, Step::rename, Step::close}) {
    int failures = 0;
    for (int nth = 1;; ++nth) {
      TempDrive drive;
      lay_out_standard_disk(drive);
      drive.write("ExtraImages/Dogs/a.jpg", older);
      ui::ScriptedToolkit toolkit({"C:/Pics", "OK", "C:/ExtraImages/Dogs", "OK", "Replace", "OK"});
      platform::faults::arm(step, nth);
      run(toolkit, {});
      const bool failed = platform::faults::taken(step) >= nth;
      platform::faults::disarm();
      const std::string notice = toolkit.calls().end()[-2];
      const Disk disk = drive.snapshot();
      const std::string where = "step " + std::to_string(static_cast<int>(step)) + " #" +
                                std::to_string(nth) + ": " + notice;
      if (!failed) {
        // The run took fewer steps of this kind than that: it went through.
        EXPECT_EQ(notice, kCompleted) << where;
        EXPECT_EQ(disk.at("velcon/games/Lumetra.gamedef"), gamedef_with("'C:/ExtraImages/Dogs'"));
        break;
      }
      ++failures;
      const bool copy_failed = notice.starts_with("error Copying pictures | ");
      EXPECT_TRUE(copy_failed || notice == kUpdateFailed) << where;
      EXPECT_EQ(disk.at("velcon/games/Lumetra.gamedef"), kGamedef) << where;
      std::set<std::string> names;
      for (const auto& [path, content] : disk) {
        if (path.starts_with("ExtraImages/Dogs/")) names.insert(path);
        if (path.starts_with("velcon/games/") && path != "velcon/games/Lumetra.gamedef") {
          ADD_FAILURE() << where << ": left " << path;
        }
      }
      EXPECT_TRUE(names.count("ExtraImages/Dogs/a.jpg")) << where;
      names.erase("ExtraImages/Dogs/a.jpg");
      names.erase("ExtraImages/Dogs/b.bmp");
      EXPECT_TRUE(names.empty()) << where << ": left " << *names.begin();
      const std::string& a = disk.at("ExtraImages/Dogs/a.jpg");
      EXPECT_TRUE(a == kPicA || a == older) << where;
      if (notice.find("Unable to copy C:/Pics/a.jpg") != std::string::npos) {
        EXPECT_EQ(a, older) << where;
      }
      if (disk.count("ExtraImages/Dogs/b.bmp")) {
        EXPECT_EQ(disk.at("ExtraImages/Dogs/b.bmp"), kPicB) << where;
      }
      // A picture whose copy failed, with none of its name there before, is
      // absent.
      if (notice.find("Unable to copy C:/Pics/b.bmp") != std::string::npos) {
        EXPECT_FALSE(disk.count("ExtraImages/Dogs/b.bmp")) << where;
      }
      if (notice == kUpdateFailed) {
        EXPECT_EQ(a, kPicA) << where;
        EXPECT_EQ(disk.at("ExtraImages/Dogs/b.bmp"), kPicB) << where;
      }
    }
    EXPECT_GT(failures, 0) << "no step of kind " << static_cast<int>(step) << " was taken";
  }
}

}  // namespace
}  // namespace installer
