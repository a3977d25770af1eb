// daluserv: the communication server. Relays request telegrams between its
// clients (over the DDE layer) and the controllers on COM ports and the CAN
// card; its debug window stays hidden until a client sends "ShowServer".
#include <cstdlib>
#include <iostream>

#include <QApplication>

#include "platform/dde/dde_error.h"
#include "platform/forms/exception_barrier.h"
#include "server/can_poller.h"
#include "server/comm_device.h"
#include "server/dalu_server.h"
#include "server/main_window.h"

int main(int argc, char** argv) {
  // A server runs without a display as well: its window is only for
  // debugging.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // The plain event dispatcher: each request crosses the event loops of two
  // threads, and glib's costs a fifth of the server's rate.
  setenv("QT_NO_GLIB", "1", 0);
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  using namespace dalu::server;
  std::unique_ptr<TDaluManager> manager;
  try {
    // Each opener runs on the thread of its line.
    manager = std::make_unique<TDaluManager>(
        [](std::uint8_t port) -> std::unique_ptr<TAbstractDevice> { return std::make_unique<TCommDevice>(port); },
        [](std::uint8_t controller) -> std::unique_ptr<TAbstractDevice> {
          return std::make_unique<TPolledCanDevice>(CanManager(), controller);
        });
  } catch (const dalu::rtl::Exception& failure) {
    std::cerr << "daluserv: " << failure.Message() << '\n';
    return 1;
  }
  TDaluServer server(std::move(manager));
  TMainWindow window;
  server.AttachView(&window);
  window.OnTraceOn = [&server] { server.TraceOn(); };
  window.OnTraceOff = [&server] { server.TraceOff(); };
  window.OnCloseRequest = [&server] { server.HideServer(); };
  return QApplication::exec();
}
