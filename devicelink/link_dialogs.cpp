/*
 * Writes messages to standard error and turns a terminate request into exit code 1 of the Qt event
 * loop.
 */
#include "devicelink/link_dialogs.h"

#include <iostream>

#include <QCoreApplication>

namespace dalu::devicelink {

OpenDeviceChoice ConsoleLinkDialogs::AskOpenDeviceFailed(const std::string& message) {
  std::cerr << message << '\n';
  return OpenDeviceChoice::Abort;
}

void ConsoleLinkDialogs::ShowLinkFailure(const std::string& message) {
  std::cerr << message << '\n';
}

void ConsoleLinkDialogs::RequestTerminate() {
  // Without an application object the request does nothing.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::exit(1);
}

}  // namespace dalu::devicelink
