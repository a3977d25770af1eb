#include "shell/abstract_mdi_child.h"

#include <exception>
#include <utility>

#include <QCloseEvent>

#include "platform/forms/exception_barrier.h"
#include "platform/forms/prompts.h"

namespace dalu::shell {

namespace {

std::function<void(TAbstractMdiChild*)>& MdiHost() {
  static std::function<void(TAbstractMdiChild*)> host;
  return host;
}

}  // namespace

TAbstractMdiChild::TAbstractMdiChild(QWidget* owner, const TMdiChildParams& params)
    : QWidget(owner), services_(params.Services), onClosed_(params.OnClosed), onCreated_(params.OnCreated) {
  // Freed by the event loop once closed, never under a running handler.
  setAttribute(Qt::WA_DeleteOnClose);
}

void TAbstractMdiChild::SaveToFile(rtl::TextFileWriter&) {}

void TAbstractMdiChild::LoadFromFile(rtl::TextFileReader&) {}

std::string TAbstractMdiChild::Extension() const { return {}; }

bool TAbstractMdiChild::SetCaption(const std::string&) { return false; }

void TAbstractMdiChild::DoUpdate() {}

void TAbstractMdiChild::Update() {
  if (busy_) return;
  rtl::FlagGuard busy(busy_);
  DoUpdate();
}

bool TAbstractMdiChild::FormCloseQuery() { return true; }

void TAbstractMdiChild::FormClose() {}

void TAbstractMdiChild::closeEvent(QCloseEvent* event) {
  if (closed_) return event->accept();
  if (!FormCloseQuery()) return event->ignore();
  closed_ = true;
  FormClose();
  if (onClosed_) onClosed_(ClassName());
  event->accept();
}

void SetMdiHost(std::function<void(TAbstractMdiChild*)> host) { MdiHost() = std::move(host); }

TAbstractMdiChild* ConstructMdiChild(const std::string& className, const TMdiChildParams& params,
                                     const std::function<TAbstractMdiChild*()>& make) {
  TAbstractMdiChild* window = nullptr;
  try {
    window = make();
    if (MdiHost()) MdiHost()(window);
    if (params.OnCreated) params.OnCreated(className, window);
    return window;
  } catch (...) {
    const std::string message = forms::MessageOf(std::current_exception());
    if (window != nullptr) {
      window->closed_ = true;
      window->close();
    }
    if (params.OnClosed) params.OnClosed(className);
    forms::ShowError(message);
    return nullptr;
  }
}

}  // namespace dalu::shell
