#pragma once

#include <string>
#include <vector>

// What every toolkit port must show and do alike, as data: the Qt port's tests
// and the Win32 port's tests both run through these cases, so the two ports
// cannot drift apart on them.
namespace ui::port_cases {

// Button rows of the question dialog: the run's own three, and a label with
// "&", which must show as it is rather than mark a shortcut letter.
inline const std::vector<std::vector<std::string>> kButtonRows = {
    {"Yes", "No"},
    {"OK", "Cancel"},
    {"OK"},
    {"Save & quit", "Go on"},
};

// A message that markup, a backslash, "&" or a line break would change if the
// dialog took it for anything but plain text.
inline const std::string kPlainMessage = "<b>Found 3 pictures</b>\nin C:\\Pics & more";

// Messages of one line and of several, for the dialog's place on the screen.
inline const std::vector<std::string> kPlacedMessages = {
    "Go on?",
    "A longer question\nover\nseveral\nlines",
};

// Keys that must not answer a question, neither with the focus on the dialog
// nor on one of its buttons.
enum class Key { return_key, enter, escape };
struct IgnoredKey {
  const char* name;
  Key key;
};
inline constexpr IgnoredKey kIgnoredKeys[] = {
    {"Return", Key::return_key},
    {"Enter", Key::enter},
    {"Escape", Key::escape},
};

// The busy window.
inline constexpr const char* kBusyTitle = "Busy...";
inline constexpr const char* kBusyFont = "Helvetica";
inline constexpr int kBusyPointSize = 32;
inline constexpr int kBusyMargin = 100;
// Main window geometries the busy window must cover exactly; the small one
// also holds a message too big for it, which must not make the busy window
// grow past the main window.
inline const std::vector<std::string> kBusyGeometries = {
    "800x600+0+0",
    "640x480+50+40",
    "300x200+10+10",
};
inline const std::string kLongBusyText =
    "Examining the pictures in the folder you chose, which can take a while when there are "
    "many of them or they lie on a slow drive.";
inline const std::string kBusyMarkup = "<b>Examining</b> C:\\Pics & more";

// The folder chooser: a name typed into it that is no folder yet.
inline const std::string kNewFolderName = "Birds";
// Only when new folders are not allowed must the chosen folder exist.
struct MustExist {
  bool allownew;
  bool must_exist;
};
inline constexpr MustExist kMustExist[] = {{false, true}, {true, false}};

}  // namespace ui::port_cases
