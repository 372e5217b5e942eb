#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "game/pictures.hpp"
#include "vantrel/version.hpp"

// The run's texts, every one it shows or writes (the command line's parser
// words its own complaints), with the run's fixed sizes and the folder the
// chooser first opens in, all compiled in. (Where the game and its pictures
// are is the game's: game/paths.hpp.)
namespace installer {

inline constexpr const char* kProgramTitle = "Vantrel for Lumetra " VANTREL_VERSION_SHORT;
// The name the Windows program's notices of its options carry.
inline constexpr const char* kProgramName = "Vantrel for Lumetra";
inline constexpr int kMainWidth = 800;
inline constexpr int kMainHeight = 600;

inline constexpr const char* kDefaultBaseFolder = "C:\\";

// The answers the program's questions offer.
inline constexpr const char* kYes = "Yes";
inline constexpr const char* kNo = "No";
inline constexpr const char* kOK = "OK";
inline constexpr const char* kCancel = "Cancel";

// The command line's help on Linux, and what is said on standard error of
// options it cannot take (printf formats: the option's value, why, the help).
inline constexpr const char* kUsage =
    "Usage: vantrel [OPTION]... [FOLDER]\n"
    "Adds a folder of your own pictures to the picture folders of the game Lumetra.\n"
    "The folder chooser opens in FOLDER (a Linux path, a file:// URI, or a Windows\n"
    "path such as C:\\Pictures; a file's path opens its folder), or in C:\\ without one.\n"
    "\n"
    "The game runs under Wine; its C: is the drive_c folder of a Wine prefix:\n"
    "  1. the one --prefix names;\n"
    "  2. else $WINEPREFIX, where it is set;\n"
    "  3. else the prefix that holds velcon/games/Lumetra.gamedef, among ~/.wine,\n"
    "     Lutris's (the prefix of each game in ~/.config/lutris/games and\n"
    "     ~/.local/share/lutris/games, and ~/Games/*), Bottles' bottles (also its\n"
    "     Flatpak's), Steam's Proton prefixes (steamapps/compatdata/*/pfx in every\n"
    "     Steam library, also the Flatpak's), Heroic's (~/Games/Heroic/Prefixes and\n"
    "     each game's winePrefix), PlayOnLinux's and CrossOver's bottles; where\n"
    "     several do, the program asks which one should get the pictures;\n"
    "  4. else ~/.wine.\n"
    "\n"
    "  --prefix DIR  use the Wine prefix DIR, and look nowhere else\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "  --            take what follows as the folder, even if it begins with \"--\"\n";
inline constexpr const char* kNoSuchPrefix = "vantrel: --prefix %s: there is no such folder\n%s";
inline constexpr const char* kPrefixRefused = "vantrel: --prefix %s: %s\n%s";
inline constexpr const char* kNoFolderNamed = "no folder is named";
// A printf format: why the folder given cannot be opened.
inline constexpr const char* kStartFolderRefused =
    "vantrel: %s; the chooser opens in C:\\ instead\n";
// The command line's help on Windows, in a message box: that wraps long lines
// and draws in a proportional font, so short paragraphs and no columns.
inline constexpr const char* kWindowsUsage =
    "Usage: vantrel.exe [OPTION]... [FOLDER]\n"
    "\n"
    "Adds a folder of your own pictures to the picture folders of the game Lumetra. "
    "The folder chooser opens in FOLDER, or in C:\\ without one.\n"
    "\n"
    "--help or /? : show this help\n"
    "--version : show the version\n"
    "-- : take what follows as the folder, even if it begins with \"--\"";
inline constexpr const char* kUnknownOption = "Unknown option ";

// Where the game is installed in several Wine prefixes (on Linux): a printf
// format of how many, then one line each of where.
inline constexpr const char* kWhichPrefixQuestion =
    "Lumetra is installed in %zu Wine prefixes:\n%s\nWhich one should get the pictures?";
inline constexpr const char* kGameMissingQuestion =
    "Lumetra not installed on this computer!\n Continue?";
inline constexpr const char* kSourcePrompt = "Please select which set of pictures to install";
inline constexpr const char* kBusyExamining = "Busy examining picture folder...";
inline constexpr const char* kNoGoodFiles = "NO GOOD FILES FOUND!";
// The survey's report: a printf format of how many pictures, and their
// megabytes in whole ones and tenths.
inline constexpr const char* kFoundReport = "Found %zu useful files totalling about %llu.%llu MB";
// The busy window's count while the survey looks into the folders inside the
// chosen one: how many folders, how many files.
inline constexpr const char* kLookedInto = "%zu folders and %zu files looked at";
// A printf format: the chosen folder, how many pictures the folders inside it
// hold, and where; for one picture or for more. With
// kInsideAndMore where the survey stopped at its bound.
inline constexpr const char* kInsideQuestion =
    "The folders inside %s hold %zu more pictures (in %s).%s\nInclude them?";
inline constexpr const char* kInsideQuestionForOne =
    "The folders inside %s hold 1 more picture (in %s).%s\nInclude it?";
// The bound as "%zu,%03zu", thousands and the rest.
inline constexpr const char* kInsideAndMore =
    " Only the first %zu,%03zu files in them were looked at; the rest are left out.";
// Where the pictures inside are: up to kInsideFoldersShown folders by their
// paths, and how many more (kMoreNames).
inline constexpr std::size_t kInsideFoldersShown = 2;
// Between the last two folders named.
inline constexpr const char* kAndLast = " and ";
// A printf format: the number of pictures that could be fitted.
inline const std::string kFitQuestion = "%zu pictures are larger than " +
                                        game::largest_picture_text() +
                                        ".\nMake copies of them that fit?";
inline const std::string kFitQuestionForOne =
    "1 picture is larger than " + game::largest_picture_text() + ".\nMake a copy of it that fits?";
// The question when some of the pictures are in forms the game cannot show.
inline const std::string kCopyQuestion =
    "%zu pictures are larger than " + game::largest_picture_text() +
    " or in a form the game cannot show.\nMake copies of them that it can show?";
inline const std::string kCopyQuestionForOne =
    "1 picture is larger than " + game::largest_picture_text() +
    " or in a form the game cannot show.\nMake a copy of it that it can show?";
inline constexpr const char* kBusyFitting = "Busy fitting pictures...";
// A printf format: the picture being fitted, of how many.
inline constexpr const char* kFittingCount = "%zu of %zu";
inline constexpr const char* kBusyCopying = "Busy copying pictures...";
// A printf format: the picture being copied, of how many, and the megabytes
// copied so far of how many.
inline constexpr const char* kCopyingCount = "%zu of %zu (%.1f of %.1f MB)";
// The notice of pictures that were to be fitted and could not be: a printf
// format of how many of how many, then why, for one picture or for more.
inline constexpr const char* kNotFittedTitle = "Fitting pictures";
inline constexpr const char* kNotFittedOfMany = "%zu of %zu pictures could not be fitted";
inline constexpr const char* kNotFittedTheOne = "The picture could not be fitted";
inline constexpr const char* kNoRoomForThem = "there is no room for them in %s";
inline constexpr const char* kNoRoomForIt = "there is no room for it in %s";
inline constexpr const char* kNotStoredThem = "they could not be stored in %s";
inline constexpr const char* kNotStoredIt = "it could not be stored in %s";
inline constexpr const char* kUnreadableThem = "they could not be read as pictures";
inline constexpr const char* kUnreadableIt = "it could not be read as a picture";

inline constexpr const char* kDestinationPrompt =
    "Please select/create folder for pictures to be stored on your hard drive";
inline constexpr const char* kFolderHasFiles =
    "Folder already has files!\nIs it ok to store the pictures there?";
// A printf format: how many of the user's files in the destination copies
// would replace, the destination, then up to five of their names (a line
// each, and kMoreNames after them); for one file, or for more.
inline constexpr const char* kReplaceQuestion =
    "%zu pictures in %s have the same names as pictures to be copied and would be replaced:\n%s\n"
    "Replace them?";
inline constexpr const char* kReplaceQuestionForOne =
    "1 picture in %s has the same name as a picture to be copied and would be replaced:\n%s\n"
    "Replace it?";
inline constexpr const char* kMoreNames = "and %zu more";
inline constexpr std::size_t kNamesShown = 5;
inline constexpr const char* kReplace = "Replace";
inline constexpr const char* kKeepBoth = "Keep both";
inline constexpr const char* kCreateFolderTitle = "Creating destination folder";
inline constexpr const char* kCreateFolderFailed = "Unable to create destination folder- try again";
inline constexpr const char* kCopyTitle = "Copying pictures";
// A copy that failed: the picture's path, then why (a printf format of the
// destination where it names it), then how many pictures are in the
// destination by then.
inline const std::string kCopyFailedBefore = "Unable to copy ";
inline constexpr const char* kCopyNoRoom = ": there is no room left in %s.";
inline constexpr const char* kCopyRefused = ": the program may not write in %s.";
// A printf format: the destination, the copy's name.
inline constexpr const char* kCopyNameRefused = ": the disk of %s refused its name, %s.";
inline constexpr const char* kCopyUnreadable = ": the picture can no longer be read.";
inline constexpr const char* kCopyBroken = ": the disk reported an error.";
inline const std::string kCopyNotStoredBefore = "Unable to store the copied pictures safely in ";
inline constexpr const char* kNoneInDestination =
    "No picture was copied; Lumetra.gamedef was not changed.";
inline constexpr const char* kOneInDestination =
    "1 picture is in the destination folder; Lumetra.gamedef was not changed.";
inline constexpr const char* kSomeInDestination =
    "%zu pictures are in the destination folder; Lumetra.gamedef was not changed.";
// A printf format: the destination, the megabytes the pictures need there and
// those free.
inline constexpr const char* kNoRoomInDestination =
    "Not enough room in %s.\nThe pictures need %.1f MB; %.1f MB are free.";
inline constexpr const char* kWouldReplaceOriginals =
    "The copies that fit would replace the original pictures in this folder.\nPlease choose "
    "another folder.";
// A printf format: how many pictures changed after the survey and were not
// copied.
inline constexpr const char* kChangedPictures =
    "%zu pictures changed after they were examined and were left out.";
inline constexpr const char* kChangedPicture =
    "1 picture changed after it was examined and was left out.";

// A message about n things: the text for one, else the printf format for
// more filled with n.
inline std::string counted(std::size_t n, const char* one, const char* more) {
  if (n == 1) return one;
  char text[256];
  std::snprintf(text, sizeof text, more, n);
  return text;
}

inline constexpr const char* kVantrelTitle = "Vantrel";
inline constexpr const char* kAlreadyListed =
    "Folder already existed but pictures copied there anyway";
inline constexpr const char* kListMissing = "Lumetra.gamedef not found so no update to it";
inline constexpr const char* kUpdateFailed =
    "Lumetra.gamedef could not be updated, so the new folder is not listed in it.\nThe pictures "
    "are copied; the file is as it was.";
inline constexpr const char* kCompleted =
    "Installation process completed.\nYou must still run the Title Registry Builder,\n(Fetch "
    "Title Registry on 2-computer systems)\nand Adjust Titles before you can select the new folder "
    "for Lumetra use";

}  // namespace installer
