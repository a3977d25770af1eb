#pragma once

#include <string>

namespace dalu::devicelink {

enum class OpenDeviceChoice { Abort, Retry };

// What the device link shows the user: the boxes of the open sequence and
// the download window with its cancel flag. The shell implements it with
// its windows; tests script it.
class LinkDialogs {
public:
  virtual ~LinkDialogs() = default;

  // Warning box with the buttons Abort and Retry; closing it otherwise
  // counts as Retry.
  virtual OpenDeviceChoice AskOpenDeviceFailed(const std::string& message) = 0;
  // The link to the server cannot be made: show the message, then the
  // program ends (RequestTerminate).
  virtual void ShowLinkFailure(const std::string& message) = 0;
  virtual void RequestTerminate() = 0;

  // The download window.
  virtual void ShowDownload(const std::string& caption) = 0;
  virtual void HideDownload() = 0;
  virtual void SetDownloadGauge(int percent) = 0;
  virtual bool DownloadCancelled() = 0;
  virtual void ClearDownloadCancelled() = 0;

  // The main window while a download runs, and the beep at its end.
  virtual void EnableMainWindow(bool enabled) = 0;
  virtual void DefaultBeep() = 0;
};

// Used until the shell installs its own: messages go to standard error, a
// port that cannot be opened is skipped (nobody could answer Retry), the
// event loop is asked to quit, and no download window exists.
class ConsoleLinkDialogs : public LinkDialogs {
public:
  OpenDeviceChoice AskOpenDeviceFailed(const std::string& message) override;
  void ShowLinkFailure(const std::string& message) override;
  void RequestTerminate() override;
  void ShowDownload(const std::string&) override {}
  void HideDownload() override {}
  void SetDownloadGauge(int) override {}
  bool DownloadCancelled() override { return false; }
  void ClearDownloadCancelled() override {}
  void EnableMainWindow(bool) override {}
  void DefaultBeep() override {}
};

}  // namespace dalu::devicelink
