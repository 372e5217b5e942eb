/*
 * Words the question about pictures found below the source folder and applies the answer to the
 * survey result. The list of folders is composed first, then set into the singular or plural
 * wording.
 */
#include "installer/pictures_inside.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "installer/texts.hpp"

namespace installer {
namespace {

// A folder's path from the source, with the separator the source's own path
// text uses ("Camera\raw" below "C:\Phone").
std::string shown_path(std::string_view source, std::string path) {
  // A source with both separators, or with neither, keeps the forward slashes.
  if (source.find('\\') != std::string_view::npos && source.find('/') == std::string_view::npos) {
    std::ranges::replace(path, '/', '\\');
  }
  return path;
}

// "100APPLE", "100APPLE and 101APPLE", "100APPLE, 101APPLE and 3 more":
// the first kInsideFoldersShown folders by their paths, then how many more.
std::string folders_text(std::string_view source, const std::vector<LookedInto>& folders) {
  const std::size_t shown = std::min(folders.size(), kInsideFoldersShown);
  std::string text;
  for (std::size_t i = 0; i < shown; ++i) {
    // kAndLast goes only before the last of all folders; with three folders and two shown, "a, b"
    // is joined by a comma and kMoreNames adds "and 1 more".
    if (i > 0) text += i + 1 == folders.size() ? kAndLast : ", ";
    text += shown_path(source, folders[i].path);
  }
  if (folders.size() > shown) {
    char more[64];
    std::snprintf(more, sizeof more, kMoreNames, folders.size() - shown);
    text += " ";
    text += more;
  }
  return text;
}

}  // namespace

std::string inside_question(std::string_view source, const PicturesInside& inside,
                            std::size_t count) {
  const std::string where = folders_text(source, inside.folders);
  std::string more;
  if (inside.more) {
    char text[160];
    // Thousands and remainder are passed apart: 100,000 gives 100 and 0.
    std::snprintf(text, sizeof text, kInsideAndMore, kMostEntriesInside / 1000,
                  kMostEntriesInside % 1000);
    more = text;
  }
  const std::string folder(source);
  // The variable texts are measured; the extra 200 bytes hold the wording, the count and the
  // terminator.
  std::vector<char> text(folder.size() + where.size() + more.size() + 200);
  if (count == 1) {
    std::snprintf(text.data(), text.size(), kInsideQuestionForOne, folder.c_str(), where.c_str(),
                  more.c_str());
  } else {
    std::snprintf(text.data(), text.size(), kInsideQuestion, folder.c_str(), count, where.c_str(),
                  more.c_str());
  }
  return text.data();
}

void offer_pictures_inside(ui::MainWindow& root, std::string_view source, SurveyResult& found) {
  const std::size_t count = found.count_inside();
  // With nothing inside, found stays as the survey left it.
  if (count == 0) return;
  if (root.ask(inside_question(source, found.inside, count), {kYes, kNo}) == kYes) {
    include_inside(found);
  } else {
    leave_out_inside(found);
  }
}

}  // namespace installer
