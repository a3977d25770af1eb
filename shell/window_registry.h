#pragma once

#include <functional>
#include <map>
#include <string>

#include "shell/mdi_child_params.h"

class QWidget;

namespace dalu::shell {

// Tool windows by class name: the command bar and the main window create
// windows of later libraries (tools, curves) through it, and only the
// program's entry registers them. Names are compared exactly.
class TWindowRegistry {
public:
  using Factory = std::function<TAbstractMdiChild*(QWidget* owner, const TMdiChildParams& params)>;

  static TWindowRegistry& Global();

  void Register(const std::string& className, Factory factory);
  bool Has(const std::string& className) const;
  // Creates the window by the construction convention (ConstructMdiChild);
  // an unregistered name fails as a construction would (nil answered).
  TAbstractMdiChild* Create(const std::string& className, QWidget* owner, const TMdiChildParams& params) const;

private:
  std::map<std::string, Factory> factories_;
};

// Registers `Window` under its kClassName.
template <class Window>
void RegisterWindow(TWindowRegistry& registry = TWindowRegistry::Global()) {
  registry.Register(Window::kClassName, [](QWidget* owner, const TMdiChildParams& params) {
    return static_cast<TAbstractMdiChild*>(new Window(owner, params));
  });
}

}  // namespace dalu::shell
