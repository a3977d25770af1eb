/*
 * Keeps factories by class name and builds windows from them on request. MDI children are made
 * anew at each Create and passed to the caller, while global forms are made by CreateGlobalForms
 * and remembered until FreeGlobalForms. Factories must be registered before either call, since an
 * unknown child name raises inside ConstructMdiChild and an unknown form name is skipped.
 */
#include "shell/window_registry.h"

#include <utility>

#include "platform/rtl/exception.h"
#include "shell/abstract_mdi_child.h"

namespace dalu::shell {

TWindowRegistry& TWindowRegistry::Global() {
  static TWindowRegistry registry;
  return registry;
}

void TWindowRegistry::Register(const std::string& className, Factory factory) {
  // A second registration under the same name replaces the first.
  factories_[className] = std::move(factory);
}

bool TWindowRegistry::Has(const std::string& className) const { return factories_.count(className) > 0; }

TAbstractMdiChild* TWindowRegistry::Create(const std::string& className, QWidget* owner,
                                           const TMdiChildParams& params) const {
  // An unknown name fails like a window whose construction raises: the
  // opener hears OnClosed and enables its button again.
  return ConstructMdiChild(className, params, [&]() -> TAbstractMdiChild* {
    const auto found = factories_.find(className);
    if (found == factories_.end()) throw rtl::Exception("Window class not found: " + className);
    return found->second(owner, params);
  });
}

void TWindowRegistry::RegisterGlobalForm(const std::string& className, FormFactory factory) {
  formFactories_[className] = std::move(factory);
}

void TWindowRegistry::CreateGlobalForms(const std::vector<std::string>& classNames, QWidget* mainWindow) {
  for (const std::string& className : classNames) {
    const auto found = formFactories_.find(className);
    // A form destroyed by its owner still has its entry here, so it isn't created again before
    // FreeGlobalForms.
    if (found == formFactories_.end() || globalForms_.count(className) > 0) continue;
    globalForms_[className] = found->second(mainWindow);
  }
}

QWidget* TWindowRegistry::GlobalForm(const std::string& className) const {
  const auto found = globalForms_.find(className);
  return found != globalForms_.end() ? found->second.data() : nullptr;
}

void TWindowRegistry::FreeGlobalForms() {
  // The pointer is null for a form already destroyed, and deleting null does nothing.
  for (auto& [className, form] : globalForms_) delete form.data();
  globalForms_.clear();
}

}  // namespace dalu::shell
