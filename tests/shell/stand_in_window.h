#pragma once

#include <functional>
#include <string>

#include "platform/rtl/exception.h"
#include "platform/rtl/text_file.h"
#include "shell/abstract_mdi_child.h"

namespace dalu::shell::stand_in {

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
    ++closeQuestions;
    if (queryRaises) throw rtl::Exception("query failed");
    return agreeToClose;
  }
  void SaveToFile(rtl::TextFileWriter& file) override { file.WriteLine(state); }
  void LoadFromFile(rtl::TextFileReader& file) override { file.ReadLine(state); }

  int updates = 0;
  std::function<void()> onUpdate;
  bool agreeToClose = true;
  bool queryRaises = false;
  int closeQuestions = 0;
  std::string state;
};

// The stand-in under the parameter grid's name, which the main window
// creates itself.
class TStandInGrid : public TStandInForm {
public:
  static constexpr const char* kClassName = "TMdiGridForm";
  using TStandInForm::TStandInForm;
  std::string ClassName() const override { return kClassName; }
};

}  // namespace dalu::shell::stand_in
