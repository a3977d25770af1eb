#pragma once

#include <string>

#include <QPointer>
#include <QWidget>

#include "platform/rtl/exception.h"

namespace dalu::shell {

// A form that exists once for the program run: created at start-up, owned
// by the main window (so it goes with it), reused by every window that
// shows it.
template <class Form>
class TProgramForm {
public:
  // A second call answers the form made first.
  static Form& Create(QWidget* mainWindow) {
    if (form_ == nullptr) form_ = new Form(mainWindow);
    return *form_;
  }
  // Raises "<name> is not created" before Create (or once its owner is gone).
  static Form& Get(const std::string& name) {
    if (form_ == nullptr) throw rtl::Exception(name + " is not created");
    return *form_;
  }

private:
  static inline QPointer<Form> form_;
};

}  // namespace dalu::shell
