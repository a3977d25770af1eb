#include "platform/forms/key_preview.h"

#include <utility>

#include <QApplication>
#include <QKeyEvent>

namespace dalu::forms {

KeyPreview::KeyPreview(QWidget& form, KeyPressHandler onKeyPress)
    : QObject(&form), form_(&form), onKeyPress_(std::move(onKeyPress)) {
  QCoreApplication::instance()->installEventFilter(this);
}

KeyPreview::~KeyPreview() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
}

char KeyPreview::Preview(char key) const {
  if (onKeyPress_) onKeyPress_(key);
  return key;
}

// A key event travels from the focused control up to its parents while they
// ignore it; the form previews it once, where it starts.
bool KeyPreview::IsForForm(QObject* receiver) const {
  auto* widget = qobject_cast<QWidget*>(receiver);
  if (widget == nullptr || form_ == nullptr) return false;
  QWidget* focus = QApplication::focusWidget();
  const bool origin = focus != nullptr ? widget == focus : widget == form_;
  return origin && (widget == form_ || form_->isAncestorOf(widget));
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !IsForForm(watched)) return false;
  auto* press = static_cast<QKeyEvent*>(event);
  const QString text = press->text();
  if (text.size() != 1 || text.at(0).unicode() > 0x7F) return false;
  const char typed = static_cast<char>(text.at(0).unicode());
  return Preview(typed) == 0;
}

}  // namespace dalu::forms
