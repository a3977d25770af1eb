#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "shell/mdi_child_params.h"


namespace dalu::shell {

// Tool windows and global forms by class name: the command bar and the main
// window create windows of later libraries (tools, curves) through it, the
// start-up creates the global forms (dialogs that live for the whole run)
// through it, and only the program's entry registers the later libraries'.
// Names are compared exactly.
class TWindowRegistry {
public:
  using Factory = std::function<TAbstractMdiChild*(QWidget* owner, const TMdiChildParams& params)>;
  using FormFactory = std::function<QWidget*(QWidget* owner)>;

  static TWindowRegistry& Global();

  void Register(const std::string& className, Factory factory);
  bool Has(const std::string& className) const;
  // Creates the window by the construction convention (ConstructMdiChild);
  // an unregistered name fails as a construction would (nil answered).
  TAbstractMdiChild* Create(const std::string& className, QWidget* owner, const TMdiChildParams& params) const;

  // A global form's factory gets the main window; the form it makes is kept
  // here until FreeGlobalForms (a form that the factory gave an owner goes
  // with that owner, if earlier).
  void RegisterGlobalForm(const std::string& className, FormFactory factory);
  // Creates, in the order given, those of the named global forms that are
  // registered and not created yet.
  void CreateGlobalForms(const std::vector<std::string>& classNames, QWidget* mainWindow);
  // The global form of that class, nil when it was not created.
  QWidget* GlobalForm(const std::string& className) const;
  void FreeGlobalForms();

private:
  std::map<std::string, Factory> factories_;
  std::map<std::string, FormFactory> formFactories_;
  std::map<std::string, QPointer<QWidget>> globalForms_;
};

// Registers `Window` under its kClassName.
template <class Window>
void RegisterWindow(TWindowRegistry& registry = TWindowRegistry::Global()) {
  registry.Register(Window::kClassName, [](QWidget* owner, const TMdiChildParams& params) {
    return static_cast<TAbstractMdiChild*>(new Window(owner, params));
  });
}

}  // namespace dalu::shell
