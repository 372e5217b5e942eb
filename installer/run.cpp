#include "installer/run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "installer/copy.hpp"
#include "installer/destination.hpp"
#include "installer/fitted_copies.hpp"
#include "installer/game_check.hpp"
#include "installer/game_prefix.hpp"
#include "installer/game_update.hpp"
#include "installer/pictures_inside.hpp"
#include "installer/survey.hpp"
#include "installer/texts.hpp"
#include "platform/temporary_folder.hpp"

namespace installer {
namespace {

// The busy window's count of the folders and files the survey looks at,
// moving at most twice a second, so that neither the window nor a screen
// reader is flooded, and shown only once the survey has taken a second.
class LookingCount {
 public:
  explicit LookingCount(ui::BusyWindow& busy)
      : busy_(busy), next_(std::chrono::steady_clock::now() + std::chrono::seconds(1)) {}

  void show(std::size_t folders, std::size_t files) {
    const auto now = std::chrono::steady_clock::now();
    if (now < next_) return;
    next_ = now + std::chrono::milliseconds(500);
    char text[128];
    std::snprintf(text, sizeof text, kLookedInto, folders, files);
    busy_.set_status(text);
  }

 private:
  ui::BusyWindow& busy_;
  std::chrono::steady_clock::time_point next_;
};

std::string geometry_text(int width, int height) {
  char text[64];
  std::snprintf(text, sizeof text, "%dx%d+0+0", width, height);
  return text;
}

}  // namespace

void main(ui::MainWindow& root, fitting::Fitter& fitter,
          const std::optional<std::string>& basedir_argument) {
  // Copies that fit, left behind by runs that were killed, go first.
  platform::TemporaryFolder::remove_left_behind();
  root.set_geometry(geometry_text(root.maxw, root.maxh));
  root.draw_now();

  if (!choose_game_prefix(root)) return;
  const std::optional<game::Rules> rules = check_game(root);
  if (!rules) return;
  const std::vector<std::string> allowed_extensions = rules->shown_extensions();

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
      LookingCount count(*busy);
      found = survey(
          *source, allowed_extensions, [&root] { root.keep_alive(); },
          [&count](std::size_t folders, std::size_t files) { count.show(folders, files); });
    }
    offer_pictures_inside(root, *source, found);
    // The copies' folder goes, with the copies in it, when the loop goes
    // round again and when the run ends.
    auto [pictures, fitted_copies] = offer_fitted_copies(root, fitter, std::move(found), *rules);
    if (pictures.goodfiles.empty()) {
      root.ask(kNoGoodFiles, {kOK});
      continue;
    }
    if (root.ask(survey_report(pictures), {kOK, kCancel}) == kCancel) continue;

    auto destination = choose_destination(root, pictures);
    if (!destination) return;
    platform::MadeFolders made;
    if (!create_destination(root, *destination, made)) continue;
    if (!copy_pictures(root, *source, pictures, *destination)) {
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
  main(*root, fitter, basedir);
  root.reset();
}

}  // namespace installer
