#include "ui/qt/folder_chooser.hpp"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "platform/fs.hpp"
#include "ui/qt/on_wayland.hpp"

namespace ui::qt {
namespace {

// The room a title bar takes beside its text: its buttons (close, and on
// some desktops minimise and maximise) and its margins, on both sides.
constexpr int kTitleBarButtonsWidth = 180;

}  // namespace

FolderChooser::FolderChooser(const QString& directory, const QString& prompt, bool allow_new,
                             QWidget* parent)
    : QFileDialog(parent, prompt, directory), allow_new_(allow_new) {
  setOption(QFileDialog::DontUseNativeDialog);
  // A screen reader says the prompt as the chooser opens, rather than the
  // first label it finds (and no description says it again).
  setAccessibleName(prompt);
  setOption(QFileDialog::ShowDirsOnly);
  setFileMode(QFileDialog::Directory);
  setAcceptMode(QFileDialog::AcceptOpen);
  // Only folders are chosen: the row of file types, greyed out at
  // "Directories", tells nothing, and a screen reader read its label out
  // after the prompt as if it were the chooser's message.
  for (const char* part : {"fileTypeLabel", "fileTypeCombo"}) {
    if (auto* widget = findChild<QWidget*>(QString::fromLatin1(part)); widget != nullptr)
      widget->hide();
  }
  setWindowModality(Qt::ApplicationModal);
  // Wide enough that the desktop's title bar shows the whole prompt (GNOME
  // cut the destination's to "...your hard driv"): the prompt in a bold
  // face of at least 11 points, as GNOME's title bars draw it (KDE's are of
  // 10), and room for the bar's buttons on both sides of a centred title.
  QFont title_font = font();
  title_font.setBold(true);
  title_font.setPointSizeF(std::max(title_font.pointSizeF() * 1.1, 11.0));
  setMinimumWidth(std::max(
      minimumWidth(), QFontMetrics(title_font).horizontalAdvance(prompt) + kTitleBarButtonsWidth));
  // Qt's dialog greys out its accept button while the typed name is no
  // existing folder it knows; a new folder, or a Windows path that the drive
  // mapping finds, keeps it usable.
  if (auto* buttons = findChild<QDialogButtonBox*>(); buttons != nullptr) {
    for (QAbstractButton* button : buttons->buttons()) {
      if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) accept_button_ = button;
    }
  }
  if (accept_button_ != nullptr) accept_button_->installEventFilter(this);
  // On Wayland the name typed is not completed: Qt shows the completions in a
  // popup that takes the keyboard, and where it goes as the typed name stops
  // matching, GNOME Shell sends the next key to the popup's destroyed surface,
  // where it is lost. A popup that took no keys could not be walked with the
  // arrow keys either. The list of folders is still there to pick from.
  if (on_wayland()) {
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); name != nullptr)
      name->setCompleter(nullptr);
  }
}

std::optional<FolderChooser::Choice> FolderChooser::choose() {
  if (exec() != QDialog::Accepted) return std::nullopt;
  if (typed_choice_) return typed_choice_;
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return Choice{files.first(), false};
}

std::optional<QString> FolderChooser::typed_windows_path() const {
  const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (name == nullptr) return std::nullopt;
  const QString text = name->text().trimmed();
  // A drive letter and a colon, or a share's two leading separators: Qt would
  // take either for a name inside its current folder.
  static const QRegularExpression windows_path(QStringLiteral(R"(^([A-Za-z]:|[\\/]{2}))"));
  if (!windows_path.match(text).hasMatch()) return std::nullopt;
  return text;
}

bool FolderChooser::takes_typed_windows_path() const {
  const auto typed = typed_windows_path();
  return typed && (allow_new_ || platform::is_folder(typed->toStdString()));
}

void FolderChooser::accept() {
  if (const auto typed = typed_windows_path()) {
    // Windows path text is taken as the Windows picker takes it: that path,
    // which must exist unless new folders are allowed.
    if (takes_typed_windows_path()) {
      typed_choice_ = Choice{*typed, true};
      // NOLINTNEXTLINE(bugprone-parent-virtual-call): past QFileDialog's own checks
      QDialog::accept();
    }
    return;
  }
  typed_choice_.reset();
  if (const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); name != nullptr) {
    // Qt reads quotes in the typed text as around names of their own and
    // would hand back only a part of it ("ab\"cd" gives "cd"); the name comes
    // back as typed instead, for the run to judge. One pair around the whole
    // name only quotes it, as in the Windows picker.
    const QString text = name->text();
    const bool only_quoted =
        text.size() >= 2 && text.startsWith('"') && text.endsWith('"') && text.count('"') == 2;
    if (text.contains('"') && !only_quoted) {
      const QString path = directory().absoluteFilePath(text);
      if (allow_new_ || QFileInfo(path).isDir()) {
        typed_choice_ = Choice{path, false};
        // NOLINTNEXTLINE(bugprone-parent-virtual-call): past QFileDialog's own checks
        QDialog::accept();
      }
      return;
    }
  }
  if (names_new_folder()) {
    // Skips Qt's check that the folder exists, which is all it would add here.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): past QFileDialog's own checks
    QDialog::accept();
    return;
  }
  QFileDialog::accept();
}

bool FolderChooser::eventFilter(QObject* watched, QEvent* event) {
  if (watched == accept_button_ && event->type() == QEvent::EnabledChange &&
      !accept_button_->isEnabled() && (names_new_folder() || takes_typed_windows_path())) {
    accept_button_->setEnabled(true);
  }
  return QFileDialog::eventFilter(watched, event);
}

bool FolderChooser::names_new_folder() const {
  if (!allow_new_) return false;
  const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (name == nullptr || name->text().trimmed().isEmpty()) return false;
  const QStringList files = selectedFiles();
  return !files.isEmpty() && !QFileInfo::exists(files.first());
}

}  // namespace ui::qt
