#include "ui/qt/folder_chooser.hpp"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

namespace ui::qt {

FolderChooser::FolderChooser(const QString& directory, const QString& prompt, bool allow_new,
                             QWidget* parent)
    : QFileDialog(parent, prompt, directory), allow_new_(allow_new) {
  setOption(QFileDialog::DontUseNativeDialog);
  setOption(QFileDialog::ShowDirsOnly);
  setFileMode(QFileDialog::Directory);
  setAcceptMode(QFileDialog::AcceptOpen);
  setWindowModality(Qt::ApplicationModal);
  // Qt's dialog greys out its accept button while the typed name is no existing
  // folder; where a new folder may be named the button has to stay usable.
  if (allow_new_) {
    if (auto* buttons = findChild<QDialogButtonBox*>(); buttons != nullptr) {
      for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) accept_button_ = button;
      }
    }
    if (accept_button_ != nullptr) accept_button_->installEventFilter(this);
  }
}

std::optional<QString> FolderChooser::choose() {
  if (exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first();
}

void FolderChooser::accept() {
  if (names_new_folder()) {
    // Skips Qt's check that the folder exists, which is all it would add here.
    QDialog::accept();
    return;
  }
  QFileDialog::accept();
}

bool FolderChooser::eventFilter(QObject* watched, QEvent* event) {
  if (watched == accept_button_ && event->type() == QEvent::EnabledChange &&
      !accept_button_->isEnabled() && names_new_folder()) {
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
