#pragma once

#include <string>

#include <QPointer>
#include <QWidget>

#include "devicelink/link_dialogs.h"
#include "shell/download_box.h"

namespace dalu::shell {

// What the device link shows in the configuration program: its boxes
// through the program's prompts, and the global download window. The device
// interface is created before the main window and the download window
// exist; Attach hands them over once they do (until then the download
// window is missing and the main window is left alone).
class TShellLinkDialogs : public devicelink::LinkDialogs {
public:
  void Attach(QWidget* mainWindow, TDownloadBox* downloadBox);

  devicelink::OpenDeviceChoice AskOpenDeviceFailed(const std::string& message) override;
  void ShowLinkFailure(const std::string& message) override;
  void RequestTerminate() override;

  void ShowDownload(const std::string& caption) override;
  void HideDownload() override;
  void SetDownloadGauge(int percent) override;
  bool DownloadCancelled() override;
  void ClearDownloadCancelled() override;

  void EnableMainWindow(bool enabled) override;
  void DefaultBeep() override;

private:
  QPointer<QWidget> mainWindow_;
  QPointer<TDownloadBox> downloadBox_;
};

}  // namespace dalu::shell
