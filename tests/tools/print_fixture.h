#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "parameters/parameter_tree.h"
#include "tests/parameters/fake_device_link.h"
#include "tools/parameter_print_host.h"
#include "tools/print_to_word_dlg.h"

namespace dalu::tools::test {

// One #PARAMETER record: id, address, node type, unit, flags, default
// word, next index, name.
std::string Record(uint16_t id, uint16_t address, uint16_t nodeType, uint16_t unit, uint16_t flags,
                   uint16_t defaultWord, int next, const std::string& name);

// A description with unit 1 ("mm", scale 0.5) and the given records, and
// the product text 22 first (index 0, then the records from index 1).
std::string PrintDescription(const std::string& records);

// The tree the print tests share (list indices in brackets):
// [1] folder "System" with [2] "Speed" (16), [3] "Offset" (17), [4] "Name"
// (32), [5] "Rate" (64), [6] "Uptime" (272), [7] selection "Mode" with
// choices [8] "Manual" (1) and [9] "Automatic" (2), [10] bit set "Options"
// with bits [11] "Brake" (1) and [12] "Fan" (2), [13] "Label" (32 without
// device value), [14] "Status word" (272 without device value), [15]
// "Developer only", [16] "Service only"; [17] folder "Drive A" with [18]
// folder "Motor" holding [19] folder "Sensor" with [20] "Temperature", then
// [21] "Current"; [22] the developer's folder "Tuning" with [23] "Gain".
std::string PrintTree();

// A controller with a description (100KX04.INI) and the values of the
// print tree, logged in at a level; a hook runs before every read, as the
// waits for the controller let other events run.
class PrintedController {
public:
  explicit PrintedController(const std::string& description = PrintTree(),
                             uint16_t readMask = parameters::kDeveloperRead,
                             uint16_t writeMask = parameters::kDeveloperWrite);

  parameters::TParameterFactory& Factory() { return *services.Factory(); }
  parameters::TParameter& Parameter(uint16_t id);
  uint32_t AddressOf(uint16_t id);

  class HookedLink : public parameters::test::FakeDeviceLink {
  public:
    uint32_t ReadValue(uint8_t node, uint32_t address) override;
    std::function<void()> onRead;
  };

  HookedLink link;
  parameters::TDeviceServices services{link};
};

// The inspector as the prints see it: busy state and base busy flag
// recorded, the tree built at the services' level.
class TestHost : public ParameterPrintHost {
public:
  explicit TestHost(parameters::TDeviceServices& services);

  bool BeginBusy() override;
  void EndBusy() override;
  rtl::FlagGuard BaseBusyGuard() override { return rtl::FlagGuard(baseBusy); }
  parameters::TDeviceServices& DeviceServices() override { return services_; }
  parameters::TParameterTree& ParameterTree() override { return tree; }

  parameters::TParameterTree tree;
  bool working = false;
  bool baseBusy = false;
  int begun = 0;
  int ended = 0;

private:
  parameters::TDeviceServices& services_;
};

// The word print's dialog with queued answers.
class ScriptedWordDialog : public TPrintToWordDlg {
public:
  ScriptedWordDialog();
  ~ScriptedWordDialog() override;

  // The next show is answered OK (with these choices) or Cancel.
  void AnswerOk(int printItem, int permissionItem);
  void AnswerCancel();
  bool ShowModal() override;

  int shows = 0;

private:
  struct Answer {
    bool ok;
    int printItem;
    int permissionItem;
  };
  std::deque<Answer> answers_;
  TPrintToWordDlg* previous_;
};

}  // namespace dalu::tools::test
