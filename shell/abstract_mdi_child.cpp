/*
 * Gives the tool windows their shared life cycle: guarded construction, a cyclic update that does
 * not nest, state files and closing. ConstructMdiChild builds a window, lets the host show it and
 * then tells the opener. Closing goes through closeEvent, where closed_ marks a finished close and
 * queryAnswered_ a question already settled, so that the close handlers and the opener's callback
 * run once.
 */
#include "shell/abstract_mdi_child.h"

#include <exception>
#include <utility>

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/forms/exception_barrier.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/text_file.h"

namespace dalu::shell {

namespace {

// A static inside the function exists from its first use, so a host can be set even during static
// initialisation.
std::function<void(TAbstractMdiChild*)>& MdiHost() {
  static std::function<void(TAbstractMdiChild*)> host;
  return host;
}

}  // namespace

TAbstractMdiChild::TAbstractMdiChild(QWidget* owner, const TMdiChildParams& params)
    : QWidget(owner),
      services_(params.Services),
      fileName_(params.FileName),
      onClosed_(params.OnClosed),
      onCreated_(params.OnCreated) {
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

void TAbstractMdiChild::SaveWindowFile(const std::filesystem::path& path) {
  rtl::TextFileWriter file(path);
  file.WriteLine(ClassName());
  SaveToFile(file);
  file.Close();
}

std::string TAbstractMdiChild::LoadWindowFile(const std::filesystem::path& path) {
  rtl::TextFileReader file(path);
  std::string className;
  file.ReadLine(className);
  LoadFromFile(file);
  return className;
}

// Closing or raising only the inner widget would leave its MDI frame behind, so such calls go to
// the frame when there is one.
QWidget& TAbstractMdiChild::Frame() {
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) return *frame;
  return *this;
}

void TAbstractMdiChild::CloseWithoutQuery() {
  queryAnswered_ = true;
  Frame().close();
}

void TAbstractMdiChild::BringToFront() {
  QWidget& frame = Frame();
  if (frame.isMinimized()) frame.showNormal();
  frame.raise();
  auto* subWindow = qobject_cast<QMdiSubWindow*>(&frame);
  if (subWindow != nullptr && subWindow->mdiArea() != nullptr)
    subWindow->mdiArea()->setActiveSubWindow(subWindow);
  else
    frame.activateWindow();
}

// The close question and the close handlers run inside the event loop: an
// error keeps the window open and is shown.
void TAbstractMdiChild::closeEvent(QCloseEvent* event) {
  // Refused at first, so an error in the question or in FormClose leaves the window open.
  event->ignore();
  if (closed_) return event->accept();
  forms::Guarded([&] {
    // The exchange uses the answer up: if this close fails later, the next one asks again.
    const bool agreed = std::exchange(queryAnswered_, false) || FormCloseQuery();
    if (!agreed) return;
    FormClose();
    // Set before the callback runs, so a close that the callback triggers is accepted above
    // without running the handlers again.
    closed_ = true;
    event->accept();
    if (onClosed_) onClosed_(ClassName());
  });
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
    // When make itself raised, there is no window to close. When the host or OnCreated raised,
    // closed_ lets the window close without its question, its FormClose or its own callback, so
    // OnClosed is called just once, below.
    if (window != nullptr) {
      window->closed_ = true;
      window->Frame().close();
    }
    if (params.OnClosed) params.OnClosed(className);
    forms::ShowError(message);
    return nullptr;
  }
}

}  // namespace dalu::shell
