/*
 * Carries the device link's requests to the user interface. Questions, messages and beeps go to
 * the forms prompts, download progress goes to the download window, and the main window is enabled
 * or disabled. Both windows are held as QPointer, which turns null when a widget is destroyed, so
 * their calls do nothing before Attach and after destruction.
 */
#include "shell/shell_link_dialogs.h"

#include <QCoreApplication>

#include "platform/forms/prompts.h"

namespace dalu::shell {

using devicelink::OpenDeviceChoice;

void TShellLinkDialogs::Attach(QWidget* mainWindow, TDownloadBox* downloadBox) {
  mainWindow_ = mainWindow;
  downloadBox_ = downloadBox;
}

OpenDeviceChoice TShellLinkDialogs::AskOpenDeviceFailed(const std::string& message) {
  const forms::Button answer =
      forms::Ask(forms::BoxType::Warning, message, {forms::Button::Abort, forms::Button::Retry});
  // An answer other than Abort counts as Retry.
  return answer == forms::Button::Abort ? OpenDeviceChoice::Abort : OpenDeviceChoice::Retry;
}

void TShellLinkDialogs::ShowLinkFailure(const std::string& message) { forms::ShowMessage(message); }

// This only asks the event loop to end with code 1; the call returns and the caller goes on
// running.
void TShellLinkDialogs::RequestTerminate() { QCoreApplication::exit(1); }

void TShellLinkDialogs::ShowDownload(const std::string& caption) {
  if (downloadBox_) downloadBox_->ShowFor(caption);
}

void TShellLinkDialogs::HideDownload() {
  if (downloadBox_) downloadBox_->hide();
}

void TShellLinkDialogs::SetDownloadGauge(int percent) {
  if (downloadBox_) downloadBox_->SetGauge(percent);
}

bool TShellLinkDialogs::DownloadCancelled() { return downloadBox_ && downloadBox_->Cancelled(); }

void TShellLinkDialogs::ClearDownloadCancelled() {
  if (downloadBox_) downloadBox_->SetCancelled(false);
}

void TShellLinkDialogs::EnableMainWindow(bool enabled) {
  if (mainWindow_) mainWindow_->setEnabled(enabled);
}

void TShellLinkDialogs::DefaultBeep() { forms::Beep(forms::BeepKind::Default); }

}  // namespace dalu::shell
