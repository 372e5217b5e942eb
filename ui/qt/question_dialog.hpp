#pragma once

#include <QDialog>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class QKeyEvent;
class QShowEvent;

namespace ui::qt {

// A question with one button per answer. It has no default button and no key
// answers it: a Return or Escape still on its way from the previous screen must
// not pick an answer for the person, so only a button press does.
class QuestionDialog : public QDialog {
  Q_OBJECT

 public:
  QuestionDialog(const std::string& message, const std::vector<std::string>& labels,
                 QWidget* parent);

  // Holds the application until answered. Returns the label of the button
  // pressed, or nothing when the dialog was closed instead.
  std::optional<std::string> ask();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();

  std::vector<std::string> labels_;
  std::optional<std::size_t> answer_;
};

}  // namespace ui::qt
