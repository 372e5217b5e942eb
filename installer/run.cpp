#include "installer/run.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "installer/copy_names.hpp"
#include "installer/destination.hpp"
#include "installer/fitted_copies.hpp"
#include "installer/game_update.hpp"
#include "installer/survey.hpp"
#include "installer/texts.hpp"
#include "platform/temporary_folder.hpp"

namespace installer {
namespace {

std::string geometry_text(int width, int height) {
  char text[64];
  std::snprintf(text, sizeof text, "%dx%d+0+0", width, height);
  return text;
}

}  // namespace

void main(ui::MainWindow& root, fitting::Fitter& fitter,
          std::optional<std::string> basedir_argument) {
  std::vector<std::string> allowed_extensions{".bmp", ".jpg", ".jpeg"};
  // Copies that fit, left behind by runs that were killed, go first.
  platform::TemporaryFolder::remove_left_behind();
  root.set_geometry(geometry_text(root.maxw, root.maxh));
  root.draw_now();

  if (!check_game(root, allowed_extensions)) return;

  std::string basedir = basedir_argument.value_or("");
  if (basedir.empty()) basedir = kDefaultBaseFolder;

  for (;;) {
    root.hide();
    if (!basedir.ends_with('\\')) basedir += '\\';
    const auto source = root.askdir(basedir, kSourcePrompt, false);
    if (!source || source->empty()) return;
    root.show();

    SurveyResult found;
    {
      const auto busy = root.busy_box(kBusyExamining);
      found = survey(*source, allowed_extensions, [&root] { root.keep_alive(); });
    }
    // Goes, with the copies in it, when the loop goes round again and when
    // the run ends.
    const auto fitted = offer_fitted_copies(
        root, fitter, found,
        std::ranges::find(allowed_extensions, ".png") != allowed_extensions.end());
    name_copies(found.goodfiles);
    if (found.goodfiles.empty()) {
      root.ask(kNoGoodFiles, {"OK"});
      continue;
    }
    if (root.ask(survey_report(found), {"OK", "Cancel"}) == "Cancel") continue;

    const auto destination = choose_destination(root, found);
    if (!destination) return;
    platform::MadeFolders made;
    if (!create_destination(root, *destination, made)) continue;
    if (!copy_pictures(root, *source, found, *destination)) {
      // Folders the run made and nothing was stored in go again.
      made.remove_empty();
      return;
    }
    update_gamedef(root, *destination);
    return;
  }
}

void mainer(ui::Toolkit& toolkit, fitting::Fitter& fitter, std::span<const std::string> arguments) {
  auto root = toolkit.make_main_window();
  root->set_title(kProgramTitle);
  root->maxw = kMainWidth;
  root->maxh = kMainHeight;
  std::optional<std::string> basedir;
  if (!arguments.empty()) basedir = arguments.front();
  main(*root, fitter, std::move(basedir));
  root.reset();
}

}  // namespace installer
