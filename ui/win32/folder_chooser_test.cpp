#include "ui/win32/folder_chooser.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/wide_text.hpp"
#include "ui/testing/port_cases.hpp"
#include "ui/win32/testing/modal_driver.hpp"
#include "ui/win32/win32_main_window.hpp"

namespace ui::win32 {
namespace {

namespace fs = std::filesystem;
using testing::all_steps_ran;
using testing::children_of_class;
using testing::text_of;
using testing::visible_window_of_class;
using testing::visible_window_titled;
using testing::when_shown;
using testing::when_shown_until;

constexpr const char* kPrompt = "Pick the folder of pictures";

HWND find_picker() { return visible_window_titled(platform::widen(kPrompt)); }
void cancel(HWND picker) {
  ::PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// A folder of the test's own: Cats and Dogs in it.
class FolderChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    root_ = fs::path(temp) / ("vantrel-chooser-" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Cats");
    fs::create_directories(root_ / "Dogs");
    window_.set_geometry("320x200+0+0");
    window_.draw_now();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  std::string root() const { return platform::narrow(root_.wstring()); }

  fs::path root_;
  Win32MainWindow window_;
};

HWND name_field(HWND picker) { return ::GetDlgItem(picker, 1152); }

// Types text into the picker's name field and confirms it, as Return would.
void type_and_confirm(HWND picker, const std::string& text) {
  HWND name = name_field(picker);
  EXPECT_NE(name, nullptr) << "no name field";
  ::SetWindowTextW(name, platform::widen(text).c_str());
  ::PostMessageW(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(picker, IDOK)));
}

// The picker, or the message box with which it refuses a folder: Wine hides
// the picker meanwhile.
HWND find_complaint() {
  HWND picker = find_picker();
  for (HWND box = ::FindWindowExW(nullptr, nullptr, L"#32770", nullptr); box != nullptr;
       box = ::FindWindowExW(nullptr, box, L"#32770", nullptr)) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(box, &process);
    if (box != picker && process == ::GetCurrentProcessId() && ::IsWindowVisible(box) &&
        text_of(box) != platform::widen(kPrompt)) {
      return box;
    }
  }
  return nullptr;
}
HWND find_picker_or_complaint() {
  if (HWND picker = find_picker()) return picker;
  return find_complaint();
}

TEST_F(FolderChooserTest, OpensInTheBaseFolderOwnedByTheMainWindowWithThePromptAsTitle) {
  for (const auto& mode : port_cases::kMustExist) {
    SCOPED_TRACE(mode.allownew ? "allowing new" : "existing only");
    when_shown(find_picker, {[&](HWND picker) {
                 EXPECT_EQ(::GetWindow(picker, GW_OWNER), window_.handle());
                 EXPECT_FALSE(::IsWindowEnabled(window_.handle())) << "the main window takes input";
                 // A name alone is one in the folder it shows.
                 type_and_confirm(picker, "Cats");
               }},
               cancel);
    EXPECT_EQ(window_.askdir(root(), kPrompt, mode.allownew), root() + "\\Cats");
    EXPECT_TRUE(all_steps_ran());
  }
}

TEST_F(FolderChooserTest, CancellingReturnsNothing) {
  when_shown(find_picker, {[&](HWND picker) {
               ::SetWindowTextW(name_field(picker), L"Cats");
               cancel(picker);
             }},
             cancel);
  EXPECT_EQ(window_.askdir(root(), kPrompt, false), std::nullopt);
}

// The switch that lets the person name a folder that is not there yet is the
// only thing that decides whether the chosen folder must exist.
TEST_F(FolderChooserTest, ATypedFolderMustExistExactlyWhenNewOnesAreNotAllowed) {
  struct Case {
    std::string typed;
    bool exists;
  };
  const Case kCases[] = {{"Cats", true}, {port_cases::kNewFolderName, false}};
  for (const auto& mode : port_cases::kMustExist) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.typed + (mode.allownew ? " allowing new" : " existing only"));
      const bool taken = c.exists || !mode.must_exist;
      bool stayed_open = false;
      std::vector<std::function<bool(HWND)>> steps = {[&](HWND picker) {
        type_and_confirm(picker, c.typed);
        return true;
      }};
      if (!taken) {
        // The picker tells the person that the folder is missing.
        steps.emplace_back([&](HWND) {
          HWND complaint = find_complaint();
          if (complaint != nullptr) ::PostMessageW(complaint, WM_COMMAND, IDOK, 0);
          return complaint != nullptr;
        });
        steps.emplace_back([&](HWND window) {
          if (find_complaint() != nullptr) return false;
          stayed_open = window == find_picker();
          cancel(window);
          return true;
        });
      }
      when_shown_until(find_picker_or_complaint, steps, cancel);
      const auto chosen = window_.askdir(root(), kPrompt, mode.allownew);
      if (taken) {
        EXPECT_EQ(chosen, root() + "\\" + c.typed);
      } else {
        EXPECT_EQ(chosen, std::nullopt);
        EXPECT_TRUE(stayed_open);
      }
      EXPECT_TRUE(all_steps_ran());
    }
  }
  EXPECT_FALSE(fs::exists(root_ / port_cases::kNewFolderName)) << "the picker made the folder";
}

// The picker reads '"' as quoting and would return the folder cd for ab"cd:
// the name comes back as typed, which no folder can have, so that the run
// refuses it instead of making a folder the person never named.
TEST_F(FolderChooserTest, ANameWithAQuoteComesBackAsTyped) {
  for (const std::string typed : {"ab\"cd", "\"ab\"cd", "ab\"cd\""}) {
    SCOPED_TRACE(typed);
    when_shown(find_picker, {[&](HWND picker) { type_and_confirm(picker, typed); }}, cancel);
    EXPECT_EQ(window_.askdir(root(), kPrompt, true), root() + "\\" + typed);
  }
  // Quotes around the whole name are the picker's own way to write a name.
  when_shown(find_picker, {[&](HWND picker) { type_and_confirm(picker, "\"Dogs\""); }}, cancel);
  EXPECT_EQ(window_.askdir(root(), kPrompt, true), root() + "\\Dogs");
  EXPECT_FALSE(fs::exists(root_ / "cd"));
  EXPECT_FALSE(fs::exists(root_ / "ab"));
}

}  // namespace
}  // namespace ui::win32
