#include "ui/qt/testing/modal_driver.hpp"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QTimer>

namespace ui::qt::testing {
namespace {

// Rounds of the event loop, not time: a dialog is up and active after a few.
constexpr int kRounds = 20000;
// Past this many rounds act runs even if the window never became active, so
// the case fails on its own checks instead of hanging.
constexpr int kRoundsBeforeInactive = kRounds / 2;

void attempt(std::function<bool(QWidget*)> is_target, std::function<void(QWidget*)> act, int left) {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && is_target(modal) &&
      (modal->isActiveWindow() || left <= kRoundsBeforeInactive)) {
    act(modal);
    return;
  }
  if (left == 0) {
    ADD_FAILURE() << "the expected modal dialog never came up";
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible()) {
        dialog->reject();
      }
    }
    return;
  }
  QTimer::singleShot(0, [is_target = std::move(is_target), act = std::move(act), left]() mutable {
    attempt(std::move(is_target), std::move(act), left - 1);
  });
}

}  // namespace

void when_modal_widget(std::function<bool(QWidget*)> is_target, std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [is_target = std::move(is_target), act = std::move(act)]() mutable {
    attempt(std::move(is_target), std::move(act), kRounds);
  });
}

void close_message_box_if_any(int* closed) {
  QTimer::singleShot(0, [closed] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ++*closed;
      box->close();
    }
  });
}

bool process_events_until(const std::function<bool()>& condition) {
  for (int round = 0; round < kRounds; ++round) {
    if (condition()) return true;
    QApplication::processEvents();
  }
  return condition();
}

}  // namespace ui::qt::testing
