#include "ui/win32/question_dialog.hpp"

#include <algorithm>

#include "platform/wide_text.hpp"
#include "ui/layout.hpp"
#include "ui/win32/window_support.hpp"

namespace ui::win32 {
namespace {

// Qt's layout figures at 96 dots per inch, so that both ports look alike;
// scaled to the screen's resolution where they are used.
constexpr int kMargin = 11;
constexpr int kSpacing = 6;
constexpr int kButtonMinWidth = 80;
constexpr int kButtonPadding = 16;
constexpr int kButtonHeight = 28;
constexpr int kFirstButtonId = 100;
constexpr int kLabelSlack = 4;

// A label shows as given: a lone "&" would otherwise mark the next letter as
// the button's shortcut and vanish from it.
std::wstring button_caption(const std::string& label) {
  std::wstring caption;
  for (const wchar_t c : platform::widen(label)) {
    if (c == L'&') caption.push_back(L'&');
    caption.push_back(c);
  }
  return caption;
}

struct Question {
  std::optional<std::size_t> answer;
  bool done = false;
  std::size_t buttons = 0;
};

LRESULT CALLBACK question_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* question = reinterpret_cast<Question*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_COMMAND: {
      // Only the buttons' own ids answer: IDOK and IDCANCEL, which the system
      // sends for Return and Escape, fall through to nothing.
      const int id = LOWORD(wparam);
      if (question != nullptr && HIWORD(wparam) == BN_CLICKED && id >= kFirstButtonId &&
          static_cast<std::size_t>(id - kFirstButtonId) < question->buttons) {
        question->answer = static_cast<std::size_t>(id - kFirstButtonId);
        question->done = true;
      }
      return 0;
    }
    case WM_CLOSE:
      if (question != nullptr) question->done = true;
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

// Tab and Shift+Tab walk the buttons; Return and Escape never reach a window.
// Everything else goes on as usual, so Space presses the focused button.
bool handled_by_dialog(HWND dialog, const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_KEYUP && message.message != WM_CHAR) {
    return false;
  }
  if (message.hwnd != dialog && !::IsChild(dialog, message.hwnd)) return false;
  switch (message.wParam) {
    case VK_RETURN:
    case VK_ESCAPE:
      return true;
    case VK_TAB:
      if (message.message == WM_KEYDOWN) {
        const bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        HWND focus = ::GetFocus();
        HWND from = ::IsChild(dialog, focus) ? focus : nullptr;
        if (HWND next = ::GetNextDlgTabItem(dialog, from, back)) ::SetFocus(next);
      }
      return true;
    default:
      return false;
  }
}

// The dialog's buttons, made in the order of their labels, each as wide as
// its label needs.
struct ButtonRow {
  std::vector<HWND> buttons;
  std::vector<int> widths;
  int width = 0;
};

ButtonRow make_buttons(HWND dialog, HFONT font, const std::vector<std::string>& labels) {
  ButtonRow row;
  const int spacing = scaled(kSpacing);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::wstring shown = platform::widen(labels[i]);
    const std::wstring caption = button_caption(labels[i]);
    const int width = std::max<int>(scaled(kButtonMinWidth),
                                    text_size(font, shown.c_str()).cx + scaled(kButtonPadding));
    // BS_PUSHBUTTON, never BS_DEFPUSHBUTTON: no button is the default.
    HWND button = ::CreateWindowExW(
        0, L"BUTTON", caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0,
        width, scaled(kButtonHeight), dialog,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstButtonId + static_cast<int>(i))),
        nullptr, nullptr);
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    row.buttons.push_back(button);
    row.widths.push_back(width);
    row.width += width + (i > 0 ? spacing : 0);
  }
  return row;
}

// Lays the message and the row under it out in the dialog; returns the size
// of the dialog's inside.
SIZE lay_out(HWND label, SIZE text_box, const ButtonRow& row) {
  const int margin = scaled(kMargin);
  const int spacing = scaled(kSpacing);
  const int button_height = scaled(kButtonHeight);
  const int inner_width = std::max<int>(text_box.cx, row.width);
  ::MoveWindow(label, margin, margin, text_box.cx, text_box.cy, FALSE);
  // The row is centred under the text, as between the stretches of Qt's row.
  int x = margin + (inner_width - row.width) / 2;
  const int y = margin + text_box.cy + spacing;
  for (std::size_t i = 0; i < row.buttons.size(); ++i) {
    ::MoveWindow(row.buttons[i], x, y, row.widths[i], button_height, FALSE);
    x += row.widths[i] + spacing;
  }
  return {inner_width + 2 * margin,
          margin + text_box.cy + (row.buttons.empty() ? 0 : spacing + button_height) + margin};
}

// Shows the dialog modal to the program until it is answered (or the
// program is told to quit); the owner takes no input meanwhile.
void wait_for_answer(HWND dialog, HWND owner, const Question& question) {
  const bool owner_was_enabled = owner != nullptr && ::IsWindowEnabled(owner);
  if (owner_was_enabled) ::EnableWindow(owner, FALSE);
  ::ShowWindow(dialog, SW_SHOW);
  ::SetForegroundWindow(dialog);
  // The focus rests on the dialog itself rather than on a button, so that Space
  // does not answer either; Tab still reaches the buttons.
  ::SetFocus(dialog);

  MSG msg;
  while (!question.done) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (handled_by_dialog(dialog, msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }

  // The owner first, so that the system hands the activation back to it and
  // not to some other program's window.
  if (owner_was_enabled) ::EnableWindow(owner, TRUE);
}

}  // namespace

std::optional<std::size_t> ask_question(HWND owner, const std::string& message,
                                        const std::vector<std::string>& labels) {
  const wchar_t* cls = window_class(L"VantrelQuestion", question_procedure);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD ex_style = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  HWND dialog = ::CreateWindowExW(ex_style, cls, L"", style, 0, 0, 10, 10, owner, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  if (dialog == nullptr) return std::nullopt;
  Question question;
  question.buttons = labels.size();
  ::SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&question));

  HFONT font = message_font();
  const std::wstring text = platform::widen(message);
  // A little more than the measured width: the label draws its lines with
  // DrawText's word breaking, which under Wine wraps or clips a line that
  // fits to the pixel. It never wraps itself; the message's own line breaks
  // are its lines, as in Qt's label.
  SIZE text_box = text_size(font, text.c_str());
  text_box.cx += scaled(kLabelSlack);
  HWND label = ::CreateWindowExW(0, L"STATIC", text.c_str(),
                                 WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0, 0, 0,
                                 0, dialog, nullptr, nullptr, nullptr);
  ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  const SIZE inside = lay_out(label, text_box, make_buttons(dialog, font, labels));

  RECT frame{0, 0, inside.cx, inside.cy};
  ::AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  const int frame_width = frame.right - frame.left;
  const int frame_height = frame.bottom - frame.top;
  const RECT screen = screen_of(owner != nullptr ? owner : dialog);
  const ui::Corner at = ui::question_position(
      frame_width, frame_height,
      {screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top});
  ::SetWindowPos(dialog, HWND_TOP, at.x, at.y, frame_width, frame_height, SWP_NOACTIVATE);

  wait_for_answer(dialog, owner, question);
  ::SetWindowLongPtrW(dialog, GWLP_USERDATA, 0);
  ::DestroyWindow(dialog);
  if (owner != nullptr && ::IsWindowVisible(owner)) ::SetForegroundWindow(owner);
  return question.answer;
}

}  // namespace ui::win32
