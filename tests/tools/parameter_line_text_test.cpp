// The line texts of the prints, by kind of parameter, online and offline.

#include <gtest/gtest.h>

#include "tests/parameters/description_fixture.h"
#include "tests/tools/print_fixture.h"
#include "tools/parameter_line_text.h"

namespace dalu::tools::test {
namespace {

struct Case {
  uint16_t id;
  std::string text;
};

TEST(ParameterLineText, EachKindOfParameterShowsItsValueAsTheListDoes) {
  PrintedController controller;
  const Case cases[] = {
      {0xC000, "System"},        {0xC001, "Speed: 3.5 mm"},      {0xC002, "Offset: -1.5 mm"},
      {0xC003, "Name: Pump 1"},  {0xC004, "Rate: 4.5 mm"},  // node type 64 like 16
      {0xC005, "Uptime: Type?"}, {0xC006, "Mode: Automatic"},    {0xC0F1, "Manual"},
      {0xC007, "Options:"},      {0xC0E0, "Brake: On"},          {0xC0E1, "Fan: Off"},
      {0xC008, "Label: Hello"},  {0xC009, "Status word: 65535"}, {0xC00A, "Developer only: 4 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParameterLineText(controller.Parameter(c.id)), c.text) << c.id;
  }
}

TEST(ParameterLineText, AChoiceThatNoEntryHoldsIsAnInvalidSelection) {
  PrintedController controller;
  controller.link.Put(controller.AddressOf(0xC006), 5);
  EXPECT_EQ(ParameterLineText(controller.Parameter(0xC006)), "Mode: Invalid selection");
  controller.link.Put(controller.AddressOf(0xC007), 3);
  EXPECT_EQ(ParameterLineText(controller.Parameter(0xC0E1)), "Fan: On");
}

// A configuration file holds only the saveable values: the others print
// "n.a." instead of a number the file does not have.
TEST(ParameterLineText, OfflineValuesThatTheFileLacksAreNotAvailable) {
  parameters::test::LoadedDescription file(PrintTree(), parameters::TParameterFactory::ftFileValues,
                                           parameters::kDeveloperRead, parameters::kDeveloperWrite);
  file.Parameter(0xC001).SetWord(8);
  const Case cases[] = {
      {0xC001, "Speed: 4 mm"},
      {0xC004, "Rate: 0 mm"},
      {0xC005, "Uptime: n.a."},
      {0xC00A, "Developer only: n.a."},
      {0xC008, "Label: n.a."},
      {0xC009, "Status word: n.a."},
      {0xC006, "Mode: Invalid selection"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParameterLineText(file.Parameter(c.id)), c.text) << c.id;
  }
}

}  // namespace
}  // namespace dalu::tools::test
