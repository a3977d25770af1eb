/*
 * Lets tests work the parameter inspector against a simulated device. A controller is set up from
 * description files and a memory image, and the inspector model is then clicked through by the
 * names it shows. The scripted dialog takes the place of the save dialog while it lives and
 * answers from a queue.
 */
#include "tests/tools/inspector_fixture.h"

#include <gtest/gtest.h>

#include "parameters/parameter.h"
#include "tests/parameters/description_fixture.h"
#include "tests/support/test_env.h"

namespace dalu::tools::test {

ScriptedSaveDlg::ScriptedSaveDlg() : previous_(SetInspSaveDlg(this)) {}

ScriptedSaveDlg::~ScriptedSaveDlg() {
  // The former dialog comes back, so nested instances must end in reverse order. Answers left in
  // the queue fail the test.
  SetInspSaveDlg(previous_);
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " choices of the save dialog were never asked for";
}

std::optional<int> ScriptedSaveDlg::ChooseClassification(const std::string& caption,
                                                         const std::vector<std::string>& names) {
  shown.emplace_back(caption, names);
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected save dialog \"" << caption << "\"";
    return std::nullopt;
  }
  const std::optional<int> answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  // Only the first occurrence is replaced.
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

InspectedController::InspectedController(const char* image, const Edit& edit, std::uint16_t readMask,
                                         std::uint16_t writeMask, std::uint8_t port, const char* appTree) {
  parameters::test::CopyDescriptions({"100KX03.INI", "100KX04.INI", "KM00.INI", "KM01.INI"});
  // The image name up to its first dot names the description: 100KX04.mem gives 100KX04.INI.
  const std::string base = std::string(image).substr(0, std::string(image).find('.')) + ".INI";
  // An edited description goes to disk before the device is opened below.
  if (edit) {
    std::string text = dalu::test::ReadFile(dalu::test::ProgramDir() / base);
    edit(text);
    dalu::test::WriteFile(dalu::test::ProgramDir() / base, text);
  }
  link.LoadMemoryImage(parameters::test::Fixture(std::string("descriptions/") + image));
  link.PutText(0x00200130, appTree);
  link.SetProgramRunning(false);
  services.OpenDevice(port);
  services.SetAccessMasks(readMask, writeMask);
}

parameters::TParameter& InspectedController::Parameter(std::uint16_t id) const {
  return *Factory().FindParameter(id);
}

std::uint32_t InspectedController::Memory(std::uint16_t id) const { return link.At(Parameter(id).PrimaryAddress()); }

ListItem FindInLists(TParamInspectModel& model, const std::string& name) {
  for (int list = 0; list < model.ListCount(); ++list) {
    const std::vector<TInspectorLine>& lines = model.Lines(list);
    for (int index = 0; index < static_cast<int>(lines.size()); ++index) {
      if (lines[index].name == name || lines[index].name == name + ":") return {list, index};
    }
  }
  // Not found: the default item has list -1, which OpenPath tests for.
  return {};
}

void OpenPath(TParamInspectModel& model, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // Searched anew for each name, since a click can change what the lists show and so make
    // earlier positions useless.
    const ListItem item = FindInLists(model, name);
    ASSERT_GE(item.list, 0) << name << " is not shown";
    model.ListBoxClick(item.list, item.index);
  }
}

}  // namespace dalu::tools::test
