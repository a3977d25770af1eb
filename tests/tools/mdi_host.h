#pragma once

#include <string>
#include <vector>

#include <QMdiArea>

#include "shell/abstract_mdi_child.h"

namespace dalu::tools::test {

// The main window's MDI area for a test: the tool windows made meanwhile
// are shown in it, and their closing is recorded.
class MdiHost {
public:
  explicit MdiHost(QSize size);
  ~MdiHost();
  MdiHost(const MdiHost&) = delete;
  MdiHost& operator=(const MdiHost&) = delete;

  template <class Window>
  Window* Create(parameters::TDeviceServices& services) {
    return shell::CreateMdiChild<Window>(nullptr, Params(services));
  }
  shell::TMdiChildParams Params(parameters::TDeviceServices& services);

  QMdiArea area;
  // The class names the closed windows reported.
  std::vector<std::string> closed;
};

}  // namespace dalu::tools::test
