#include "ui/qt/busy_box.hpp"

#include <QApplication>
#include <QFont>
#include <QString>
#include <QVBoxLayout>

namespace ui::qt {
namespace {

constexpr int kMessagePadding = 100;

}  // namespace

BusyBox::BusyBox(const std::string& text, QWidget* owner)
    : window_(new QWidget(owner, Qt::Window)) {
  window_->setWindowTitle(QStringLiteral("Busy..."));
  // The main window's own size and frame position, the way its geometry was
  // set, so that the busy window hides it exactly rather than sitting centred.
  if (owner != nullptr) {
    window_->resize(owner->size());
    window_->move(owner->pos());
  }

  message_ = new QLabel(QString::fromStdString(text), window_);
  message_->setTextFormat(Qt::PlainText);
  message_->setFont(QFont(QStringLiteral("Helvetica"), 32));
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignCenter);

  lbl_ = new QLabel(window_);
  lbl_->setTextFormat(Qt::PlainText);
  lbl_->setAlignment(Qt::AlignCenter);

  // The free space around the message is the layout's, because the style
  // resets a label's own margins when it polishes it.
  auto* message_area = new QVBoxLayout;
  message_area->setContentsMargins(kMessagePadding, kMessagePadding, kMessagePadding,
                                   kMessagePadding);
  message_area->addWidget(message_);

  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // A long message must not stretch the window past the main window it covers.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  // All the height the status line does not need goes to the message.
  layout->addLayout(message_area, 1);
  layout->addWidget(lbl_);

  // Qt takes a window's modality only as it is shown, so the grab is asked for
  // here; it also keeps clicks on the main window from being handled while the
  // window draws. Application-wide only: the rest of the desktop stays usable.
  window_->setWindowModality(Qt::ApplicationModal);
  window_->show();
  // The caller works without handing control back to the event loop, so what
  // is not drawn now would not be drawn until the work is over.
  window_->repaint();
  QApplication::processEvents();
}

BusyBox::~BusyBox() { delete window_; }

void BusyBox::set_status(const std::string& text) {
  if (lbl_ == nullptr) return;
  lbl_->setText(QString::fromStdString(text));
  // As at construction, no event loop would paint it before the work is over.
  lbl_->repaint();
}

}  // namespace ui::qt
