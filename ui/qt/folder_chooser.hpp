#pragma once

#include <QFileDialog>
#include <QString>
#include <optional>

namespace ui::qt {

// The folder chooser. It is Qt's own dialog rather than the desktop's, so it
// behaves the same everywhere, and it can be told to hand back a typed folder
// that does not exist yet, which Qt's dialog refuses on its own.
class FolderChooser : public QFileDialog {
  Q_OBJECT

 public:
  FolderChooser(const QString& directory, const QString& prompt, bool allow_new, QWidget* parent);

  // Holds the application until a folder is chosen; nothing when cancelled.
  std::optional<QString> choose();

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool names_new_folder() const;

  bool allow_new_;
  QWidget* accept_button_ = nullptr;
};

}  // namespace ui::qt
