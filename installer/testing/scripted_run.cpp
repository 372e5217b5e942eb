/*
 * Runs the whole program against scripted answers and gives tests the means to examine what it
 * called and left on disk.
 */
#include "installer/testing/scripted_run.hpp"

#include <algorithm>
#include <cstdint>

#include "installer/run.hpp"
#include "installer/testing/pictures.hpp"
#include "installer/testing/stand_in_fitter.hpp"

namespace installer::testing {

Ran run_answering(const std::vector<ui::ScriptedToolkit::Answer>& answers) {
  ui::ScriptedToolkit toolkit(answers);
  StandInFitter fitter;
  mainer(toolkit, fitter, {});
  return {toolkit.calls(), toolkit.answers_left()};
}

bool asked(const Ran& ran, const std::string& call) {
  return std::ranges::find(ran.calls, call) != ran.calls.end();
}

std::map<std::string, std::string> files_in(const platform::testing::TempDrive& drive,
                                            const std::string& folder) {
  std::map<std::string, std::string> files;
  const std::string start = folder + "/";
  for (const auto& [path, content] : drive.snapshot()) {
    // For folder Pics, Pics/a.jpg is kept as a.jpg, while Pics/sub/b.jpg is passed over for its
    // second slash.
    if (path.starts_with(start) && path.find('/', start.size()) == std::string::npos) {
      files[path.substr(start.size())] = content;
    }
  }
  return files;
}

std::string numbered_picture(int n) {
  // The width sets the bytes apart: 1 gives 101 x 100, 2 gives 102 x 100. Above 65435 it wraps.
  return gif_picture(static_cast<std::uint16_t>(100 + n), 100);
}

}  // namespace installer::testing
