#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace dalu::forms {

// A form that sees every key press before its controls do: a character key
// typed into the form or any of its children goes to `onKeyPress` first.
// Setting the key to 0 takes it away from the control it was meant for.
// Keys without a character pass untouched.
class KeyPreview : public QObject {
public:
  using KeyPressHandler = std::function<void(char& key)>;

  KeyPreview(QWidget& form, KeyPressHandler onKeyPress);
  ~KeyPreview() override;

  // What the form's handler makes of the character key `key` (exposed for
  // the models' tests, which drive it without key events).
  char Preview(char key) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool IsForForm(QObject* receiver) const;

  QPointer<QWidget> form_;
  KeyPressHandler onKeyPress_;
};

}  // namespace dalu::forms
