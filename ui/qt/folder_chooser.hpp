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

  struct Choice {
    QString path;
    // Typed as Windows path text ("C:\Pics", "Q:\", "\\server\share"),
    // which the program takes as it stands, as the Windows picker hands it
    // back; otherwise a local path of the chosen folder.
    bool windows_text = false;
  };

  // Holds the application until a folder is chosen; nothing when cancelled.
  std::optional<Choice> choose();

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool names_new_folder() const;
  // The typed text when it is Windows path text; nothing otherwise.
  std::optional<QString> typed_windows_path() const;
  bool takes_typed_windows_path() const;

  bool allow_new_;
  QWidget* accept_button_ = nullptr;
  std::optional<Choice> typed_choice_;
};

}  // namespace ui::qt
