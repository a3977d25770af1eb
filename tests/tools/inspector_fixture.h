#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "platform/forms/scripted_prompts.h"
#include "tests/parameters/fake_device_link.h"
#include "tests/tools/mdi_host.h"
#include "tools/insp_save_dlg.h"
#include "tools/param_inspect.h"

namespace dalu::tools::test {

// The "Save configuration" dialog with queued choices; it records the
// captions and the names it offered.
class ScriptedSaveDlg : public TInspSaveDlg {
public:
  ScriptedSaveDlg();
  ~ScriptedSaveDlg() override;

  void Choose(std::optional<int> index) { answers_.push_back(index); }
  std::optional<int> ChooseClassification(const std::string& caption,
                                          const std::vector<std::string>& names) override;

  std::vector<std::pair<std::string, std::vector<std::string>>> shown;

private:
  TInspSaveDlg* previous_;
  std::deque<std::optional<int>> answers_;
};

// A controller of the fixtures (100KX04 with the application KM00 unless
// told) over a fake link, logged in at the service level, its program
// stopped.
struct InspectedController {
  // `edit` may change the texts of the descriptions before the login.
  using Edit = std::function<void(std::string& base)>;
  explicit InspectedController(const char* image = "100KX04.mem", const Edit& edit = {},
                               std::uint16_t readMask = 0x0005, std::uint16_t writeMask = 0x000A,
                               std::uint8_t port = 1, const char* appTree = "KM/motor/_00");
  parameters::TParameterFactory& Factory() const { return *services.Factory(); }
  parameters::TParameter& Parameter(std::uint16_t id) const;
  std::uint32_t Memory(std::uint16_t id) const;

  parameters::test::FakeDeviceLink link;
  parameters::TDeviceServices services{link};
};

// Replaces `from` by `to` in the text; the test fails when it is missing.
void Replace(std::string& text, const std::string& from, const std::string& to);

// The window's row and item of a parameter that the lists show.
struct ListItem {
  int list = -1;
  int index = -1;
};
ListItem FindInLists(TParamInspectModel& model, const std::string& name);
// Clicks down the path of names from the top level.
void OpenPath(TParamInspectModel& model, const std::vector<std::string>& names);

}  // namespace dalu::tools::test
