/*
 * Shows tool windows in a test's MDI area through a callback that holds this object's address, so
 * the destructor takes the callback back before the area goes away.
 */
#include "tests/tools/mdi_host.h"

namespace dalu::tools::test {

MdiHost::MdiHost(QSize size) {
  area.resize(size);
  area.show();
  shell::SetMdiHost([this](shell::TAbstractMdiChild* window) {
    area.addSubWindow(window);
    window->show();
  });
}

MdiHost::~MdiHost() { shell::SetMdiHost(nullptr); }

shell::TMdiChildParams MdiHost::Params(parameters::TDeviceServices& services) {
  shell::TMdiChildParams params;
  params.Services = &services;
  params.OnClosed = [this](const std::string& name) { closed.push_back(name); };
  return params;
}

}  // namespace dalu::tools::test
