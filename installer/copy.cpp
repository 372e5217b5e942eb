#include "installer/copy.hpp"

#include <cstdio>

#include "installer/copy_all.hpp"
#include "installer/texts.hpp"
#include "platform/copy_target.hpp"

namespace installer {
namespace {

// How many pictures the destination holds by now, said as the end of a
// notice of a failed copy.
std::string in_destination(std::size_t n) {
  if (n == 0) return kNoneInDestination;
  return counted(n, kOneInDestination, kSomeInDestination);
}

// Why a copy failed, said after the picture's path (and the copy's name,
// where the disk refused it).
std::string why_not_copied(platform::CopyTarget::Copied copied, const std::string& destination,
                           const std::string& name = {}) {
  using Copied = platform::CopyTarget::Copied;
  char text[2048];
  if (copied == Copied::name_refused) {
    std::snprintf(text, sizeof text, kCopyNameRefused, destination.c_str(), name.c_str());
    return text;
  }
  const char* format = kCopyBroken;
  if (copied == Copied::no_room) format = kCopyNoRoom;
  if (copied == Copied::refused) format = kCopyRefused;
  if (copied == Copied::unreadable) format = kCopyUnreadable;
  std::snprintf(text, sizeof text, format, destination.c_str());
  return text;
}

}  // namespace

bool copy_pictures(ui::MainWindow& root, std::string_view source, const SurveyResult& found,
                   const Destination& destination) {
  using Copied = platform::CopyTarget::Copied;
  auto into = destination.folder ? platform::CopyTarget::open(*destination.folder) : std::nullopt;
  CopiedAll all;
  if (into) {
    all = copy_all(root, *into, found);
  } else if (!found.goodfiles.empty()) {
    all.failed = &found.goodfiles.front();
  }
  const Picture* failed = all.failed;
  Copied why = all.why;
  const std::size_t left_out = all.left_out;
  if (!into) {
    root.show_error(kCopyTitle, (failed ? kCopyFailedBefore + found.path_of(source, *failed) +
                                              why_not_copied(why, destination.path)
                                        : kCopyNotStoredBefore + destination.path) +
                                    "\n" + in_destination(0));
    return false;
  }
  // The pictures copied before a failure took their names too. Only then may
  // the game file name the folder: a power cut after that cannot leave it
  // naming cut-short pictures.
  const auto& finished = all.finished;
  if (!failed && finished.copied != Copied::yes && !finished.name.empty()) {
    for (const Picture& picture : found.goodfiles) {
      if (picture.copy_name == finished.name) failed = &picture;
    }
    why = finished.copied;
  }
  if (failed) {
    root.show_error(kCopyTitle, kCopyFailedBefore + found.path_of(source, *failed) +
                                    why_not_copied(why, destination.path,
                                                   failed->copy_name.empty() ? failed->name
                                                                             : failed->copy_name) +
                                    "\n" + in_destination(into->named()));
    return false;
  }
  if (finished.copied != Copied::yes) {
    root.show_error(kCopyTitle,
                    kCopyNotStoredBefore + destination.path + "\n" + in_destination(into->named()));
    return false;
  }
  if (left_out > 0)
    root.show_error(kCopyTitle, counted(left_out, kChangedPicture, kChangedPictures));
  return true;
}

}  // namespace installer
