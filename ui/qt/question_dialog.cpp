#include "ui/qt/question_dialog.hpp"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/layout.hpp"
#include "ui/qt/modal_on_mutter.hpp"
#include "ui/qt/on_wayland.hpp"

namespace ui::qt {
namespace {

// A label shows as given: "&" would otherwise turn the next letter into a
// mnemonic and vanish from the button.
QString button_text(const std::string& label) {
  return QString::fromStdString(label).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

bool answers_dialog(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      return true;
    default:
      return event.matches(QKeySequence::Cancel);
  }
}

}  // namespace

QuestionDialog::QuestionDialog(const std::string& message, const std::vector<std::string>& labels,
                               QWidget* parent)
    : QDialog(parent), labels_(labels) {
  auto* text = new QLabel(QString::fromStdString(message), this);
  text->setTextFormat(Qt::PlainText);
  // A screen reader names the dialog as the desktop titles a window without a
  // title of its own, by the program's name, then reads the message once, as
  // the dialog's label; it would read a description besides, so there is none.
  setAccessibleName(QGuiApplication::applicationDisplayName());

  auto* row = new QHBoxLayout;
  row->addStretch();
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    auto* button = new QPushButton(button_text(labels_[i]), this);
    // A dialog makes its buttons auto-default, which would let Return press one.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumWidth(90);
    connect(button, &QPushButton::clicked, this, [this, i] {
      answer_ = i;
      accept();
    });
    row->addWidget(button);
  }
  row->addStretch();

  auto* layout = new QVBoxLayout(this);
  // Room around the message, so that it reads as a question of its own and not
  // as text pasted over the main window.
  layout->setContentsMargins(28, 22, 28, 18);
  layout->setSpacing(16);
  // Under Wayland its size is its least, not a fixed one: Qt 6.4 tells the
  // compositor the inside's size as the least and the largest size of a
  // window whose geometry includes the frame Qt draws around it, and mutter,
  // unable to keep to both, drew the question at the top-left corner of the
  // screen until the program next drew it.
  layout->setSizeConstraint(on_wayland() ? QLayout::SetMinimumSize : QLayout::SetFixedSize);
  layout->addWidget(text);
  layout->addLayout(row);
}

std::optional<std::string> QuestionDialog::ask() {
  answer_.reset();
  setWindowModality(Qt::ApplicationModal);
  // Shown before exec() shows it, so that mutter learns it is a dialog before
  // it places it.
  show();
  const ModalOnMutter over_main(*this);
  exec();
  if (!answer_) return std::nullopt;
  return labels_[*answer_];
}

void QuestionDialog::keyPressEvent(QKeyEvent* event) {
  if (answers_dialog(*event)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void QuestionDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Here the layout has given the dialog its size and the window is not yet on
  // the screen, so it appears in place; this also overrides QDialog's own
  // placement over the parent's centre.
  place();
  activate_window(*this);
  // The focus rests on the dialog itself rather than on a button, so that Space
  // does not answer either; Tab still reaches the buttons.
  setFocus(Qt::ActiveWindowFocusReason);
}

void QuestionDialog::place() {
  // Before it is shown the dialog has no screen of its own; it goes on the one
  // its main window is on.
  const QScreen* on = parentWidget() != nullptr ? parentWidget()->window()->screen() : screen();
  if (on == nullptr) on = QGuiApplication::primaryScreen();
  if (on == nullptr) return;
  const QRect screen = on->geometry();
  const ui::Corner at =
      ui::question_position(frameGeometry().width(), frameGeometry().height(),
                            {screen.x(), screen.y(), screen.width(), screen.height()});
  move(at.x, at.y);
}

void QuestionDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // A frame of its own, in the theme's text colour made faint: on a dark
  // theme the desktop drew neither border nor shadow, and the question
  // melted into the main window behind it.
  QPainter painter(this);
  QColor edge = palette().color(QPalette::WindowText);
  edge.setAlphaF(0.45f);
  painter.setPen(QPen(edge, 1));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace ui::qt
