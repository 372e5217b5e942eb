#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "installer/folder_tree.hpp"
#include "installer/picture.hpp"
#include "platform/fs.hpp"

namespace installer {

// How many entries ahead of the one being examined the survey asks the system
// to open and read, so that a cold disk serves many requests at once (on a
// cold folder, measured quicker at each doubling up to this; the design page
// has the figures). It holds at most 1 MiB of first bytes, and
// never more than a quarter of the files the process may open.
inline constexpr std::size_t kSurveyWindow = 256;

// The folders inside the chosen one that hold pictures, whose pictures join
// the run only when the user says so.
struct PicturesInside {
  // In the survey's order.
  std::vector<LookedInto> folders;
  // Whether the survey stopped at its bound, with entries left unexamined.
  bool more = false;
  // Whether their pictures joined the run.
  bool included = false;
};

struct SurveyResult {
  // The source folder, held open: every picture is reached by its name in it.
  std::shared_ptr<const platform::Folder> source;
  // The run's pictures, one list in the order the listing gave them from the
  // survey to the copy: the source's own, then those of the folders inside,
  // each with what the run has settled for it. The pictures inside leave it
  // when the user does not include them, the pictures to fit when they are
  // not fitted; a fitted copy takes the place of the picture it was made of.
  std::vector<Picture> goodfiles;
  // The bytes of the pictures kept and the fitted copies, of the folders
  // inside only once they are included.
  std::uint64_t total_bytes = 0;
  // Pictures left out since the survey because they changed after it had
  // examined them and were then no pictures within the limits.
  std::size_t changed = 0;
  PicturesInside inside;

  // How many pictures lie in the folders inside, and the bytes of those kept.
  std::size_t count_inside() const;
  std::uint64_t bytes_inside() const;
  // How many pictures are to be fitted.
  std::size_t count_to_fit() const;
  // Whether any picture is a fitted copy, from outside the folders surveyed.
  bool has_fitted_copies() const;
  // Whether the folder is the source or one whose pictures joined the run.
  bool holds_originals(const platform::Folder& folder) const;
  // The picture's path as the user knows it: under the source path, in its
  // folder inside.
  std::string path_of(std::string_view source_path, const Picture& picture) const;
};

// The pictures inside join the run, after the source's own, as though they
// lay in it...
void include_inside(SurveyResult& result);
// ... or leave it, which goes on with the source's own pictures alone.
void leave_out_inside(SurveyResult& result);

// Whether the picture is one the game shows at its size.
bool within_limits(const Picture& picture);

// Whether the picture is in a form the game cannot show: by its content, or by
// its name.
bool in_other_form(const Picture& picture);

// Whether the game shows the picture as it is: within the limits, and in a
// form it shows.
bool shown_as_it_is(const Picture& picture);

// The picture in an opened file, examined as the survey examines it (only
// its header is read), waiting for the disk; of any size and form, the size
// unknown (0 x 0) for a form the game cannot show. Nothing when the file
// holds no picture.
std::optional<Picture> examine_file(platform::ReadFile& file,
                                    const std::shared_ptr<const platform::Folder>& folder,
                                    std::string_view name);

// The picture's entry examined again by its name in its folder: the picture
// as it is now, with what the run has settled for it; nothing when it is gone
// or no picture now. The second form examines its file, opened anew.
std::optional<Picture> examine_again(const Picture& picture);
std::optional<Picture> examine_again(const Picture& picture, platform::ReadFile& file);

// Examines the files inside folder whose extensions are allowed, and those
// with the extensions of other forms, and keeps those that are pictures the
// game shows as they are; the rest of the pictures are to be fitted. Reads
// only headers, never pixel data. A folder that cannot be listed holds no
// pictures. The pictures of the folders inside it (list_tree) follow the
// folder's own, held apart (not counted in the total) until included.
// between_files, where given, is called between one file and the next, so
// that the program's windows stay alive while the survey works; counted,
// where given and there are folders inside, with how many folders inside are
// listed and how many files examined, after each folder and every so many
// files.
SurveyResult survey(
    std::string_view folder, std::span<const std::string> allowed_extensions,
    const std::function<void()>& between_files = {},
    const std::function<void(std::size_t folders, std::size_t files)>& counted = {});

// "Found %d useful files totalling about %.1f MB", with megabytes of 1,000,000
// bytes rounded half up to tenths.
std::string survey_report(const SurveyResult& result);

}  // namespace installer
