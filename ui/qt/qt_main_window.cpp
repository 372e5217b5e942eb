#include "ui/qt/qt_main_window.hpp"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>

#include "platform/path_text.hpp"
#include "ui/layout.hpp"
#include "ui/qt/busy_box.hpp"
#include "ui/qt/folder_chooser.hpp"
#include "ui/qt/modal_on_mutter.hpp"
#include "ui/qt/on_wayland.hpp"
#include "ui/qt/question_dialog.hpp"

namespace ui::qt {
namespace {

// How long, at most, showing the main window waits for the compositor to map
// it: a desktop that never says so is not waited for longer.
constexpr std::chrono::milliseconds kLongestWaitToBeShown{1000};

// Sees the window exposed on the screen (its expose event, once shown).
class ExposedAgain : public QObject {
 public:
  bool seen = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose) {
      const auto* window = qobject_cast<QWindow*>(watched);
      if (window != nullptr && window->isExposed()) seen = true;
    }
    return false;
  }
};

// How often, at most, a run at work lets the toolkit draw and answer the
// desktop, in milliseconds: often enough that a screen reader, which asks the
// program several questions about each change it hears of, keeps up with the
// count, rarely enough to cost nothing beside the work.
constexpr qint64 kAliveInterval = 5;

QString qstring(const std::string& text) { return QString::fromStdString(text); }

// As QMessageBox's own functions show it (over the window that has the
// keyboard), shown before it waits so that mutter learns it is a dialog.
void show_message(QMessageBox::Icon icon, const std::string& title, const std::string& text) {
  QMessageBox box(icon, qstring(title), qstring(text), QMessageBox::Ok);
  box.show();
  const ModalOnMutter over_main(box);
  box.exec();
}

// Through UTF-16 both ways, so that names outside ASCII survive on Windows,
// where a narrow path string is in the ANSI code page.
QString qpath(const std::filesystem::path& path) {
  return QString::fromStdU16String(path.u16string());
}

std::filesystem::path fspath(const QString& path) {
  return std::filesystem::path(path.toStdU16String());
}

}  // namespace

// A main window of Qt's, empty as it is, so that screen readers meet the
// program's frame rather than a part of some other window.
QtMainWindow::QtMainWindow()
    : window_(std::make_unique<QMainWindow>()), dispatcher_(QCoreApplication::eventDispatcher()) {}

QtMainWindow::~QtMainWindow() = default;

void QtMainWindow::set_title(const std::string& title) { window_->setWindowTitle(qstring(title)); }

void QtMainWindow::set_geometry(const std::string& geometry) {
  const auto parsed = ui::parse_geometry(geometry);
  if (!parsed) return;
  if (parsed->size) window_->resize(parsed->size->width, parsed->size->height);
  if (parsed->position) window_->move(parsed->position->x, parsed->position->y);
}

void QtMainWindow::draw_now() {
  window_->show();
  QApplication::processEvents();
}

void QtMainWindow::hide() { window_->hide(); }

void QtMainWindow::show() {
  // The window that comes next (a question, the busy window) is placed over
  // this one, so it comes only once the compositor has mapped this one with
  // its size. Shown again after a chooser, the window is new to the
  // compositor, which exposes it anew: that is waited for.
  ExposedAgain exposed;
  if (window_->windowHandle() != nullptr) window_->windowHandle()->installEventFilter(&exposed);
  window_->show();
  if (window_->windowHandle() != nullptr) window_->windowHandle()->installEventFilter(&exposed);
  const QDeadlineTimer deadline(kLongestWaitToBeShown);
  while (!exposed.seen && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
  }
  // Exposed, it is drawn at once: a Wayland compositor maps a window with its
  // first picture, which so reaches it before anything placed over it.
  window_->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::optional<std::string> QtMainWindow::askdir(const std::string& basedir,
                                                const std::string& prompt, bool allownew) {
  QPointer<FolderChooser> chooser = new FolderChooser(qpath(platform::native_path(basedir)),
                                                      qstring(prompt), allownew, window_.get());
  const std::optional<FolderChooser::Choice> chosen = chooser->choose();
  // Kept, hidden, until the question after it has been answered: Orca 43
  // starts what it says of the next window with where the focus was, the
  // chooser's name field, and where that is gone it says nothing at all (the
  // question after a chooser was silent).
  delete last_chooser_;
  last_chooser_ = chooser;
  if (!chosen) return std::nullopt;
  if (chosen->windows_text) return chosen->path.toStdString();
  return platform::path_text_from_native(fspath(chosen->path));
}

std::optional<std::string> QtMainWindow::ask(const std::string& message,
                                             const std::vector<std::string>& buttons) {
  QPointer<QWidget> had_focus = QApplication::focusWidget();
  // The guarded pointer makes only the delete afterwards safe, should the
  // main window (and the dialog with it) have gone meanwhile. The dialog must
  // outlive its own exec(), since ask() reads its answer after it; that holds
  // because nothing in the program destroys the main window while a question
  // waits.
  QPointer<QuestionDialog> dialog = new QuestionDialog(message, buttons, window_.get());
  std::optional<std::string> answer = dialog->ask();
  delete dialog;
  // The question was heard; the chooser before it is needed no more.
  delete last_chooser_;
  if (had_focus != nullptr && had_focus->isVisible()) {
    activate_window(*had_focus);
    had_focus->setFocus(Qt::OtherFocusReason);
  } else if (window_->isVisible()) {
    activate_window(*window_);
  }
  return answer;
}

std::unique_ptr<ui::BusyWindow> QtMainWindow::busy_box(const std::string& text) {
  return std::make_unique<BusyBox>(text, window_.get());
}

void QtMainWindow::keep_alive() {
  if (since_alive_.isValid() && since_alive_.elapsed() < kAliveInterval) return;
  since_alive_.start();
  // Input waits in the queue meanwhile: the busy window holds it, and once
  // that is gone only the main window, which has nothing to press, gets it.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtMainWindow::wait_answering(std::chrono::milliseconds most) {
  const QDeadlineTimer deadline(most, Qt::PreciseTimer);
  // Ends the dispatcher's wait by the deadline where nothing else comes:
  // started again before each wait, since a timer may go off a little before
  // the deadline it was set for.
  QTimer by_deadline;
  by_deadline.setSingleShot(true);
  by_deadline.setTimerType(Qt::PreciseTimer);
  while (!woken_.exchange(false) && !deadline.hasExpired()) {
    by_deadline.start(std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime())));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::WaitForMoreEvents);
  }
  since_alive_.start();
}

void QtMainWindow::wake() {
  woken_ = true;
  if (dispatcher_ != nullptr) dispatcher_->wakeUp();
}

void QtMainWindow::show_info(const std::string& title, const std::string& text) {
  show_message(QMessageBox::Information, title, text);
}

void QtMainWindow::show_error(const std::string& title, const std::string& text) {
  show_message(QMessageBox::Critical, title, text);
}

}  // namespace ui::qt
