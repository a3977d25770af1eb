#pragma once

#include <functional>
#include <string>

#include "platform/rtl/exception.h"
#include "shell/abstract_mdi_child.h"

namespace dalu::shell::test {

// A tool window whose cyclic work and close question the test sets.
class TStandInForm : public TAbstractMdiChild {
public:
  static constexpr const char* kClassName = "TStandInForm";
  TStandInForm(QWidget* owner, const TMdiChildParams& params, bool failSetUp = false)
      : TAbstractMdiChild(owner, params) {
    if (failSetUp) throw rtl::Exception("set-up failed");
  }
  std::string ClassName() const override { return kClassName; }
  void DoUpdate() override {
    ++updates;
    if (onUpdate) onUpdate();
  }
  bool FormCloseQuery() override {
    ++closeQueries;
    return agreeToClose;
  }

  int updates = 0;
  int closeQueries = 0;
  std::function<void()> onUpdate;
  bool agreeToClose = true;
};

// The stand-in under the parameter grid's name, which the main window
// creates itself.
class TStandInGrid : public TStandInForm {
public:
  static constexpr const char* kClassName = "TMdiGridForm";
  using TStandInForm::TStandInForm;
  std::string ClassName() const override { return kClassName; }
};

}  // namespace dalu::shell::test
