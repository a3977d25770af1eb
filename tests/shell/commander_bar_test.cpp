// The command bar's rules without its window: sizes, questions, hot keys.

#include "shell/commander_bar.h"

#include <gtest/gtest.h>

namespace dalu::shell {
namespace {

TEST(CommanderLayout, ThePanelFitsTheButtonsAndTheWindowTheCaption) {
  // With n buttons the panel is 4 + (n - 1) * 64 + 61 + 4 wide. The client width is the larger of
  // panel + 16 and caption + 75: for one button 69 + 16 loses to 200 + 75 = 275, and the panel
  // moves to (275 - 69) / 2 = 103.
  const struct {
    int buttons;
    int captionWidth;
    int panelLeft, panelWidth, clientWidth;
  } cases[] = {
      {5, 100, 8, 325, 341},   // 4 + 4 * 64 + 61 + 4 wide, margins of 8
      {5, 266, 8, 325, 341},   // 266 + 75 = 341: wide enough already
      {5, 267, 8, 325, 342},   // one pixel short: widened, panel centred
      {1, 200, 103, 69, 275},  // INSTALL: one button under a long caption
      {3, 0, 8, 197, 213},
  };
  for (const auto& c : cases) {
    const TCommanderLayout layout = LayoutCommander(c.buttons, c.captionWidth);
    EXPECT_EQ(layout.panelLeft, c.panelLeft) << c.buttons << " " << c.captionWidth;
    EXPECT_EQ(layout.panelTop, 8);
    EXPECT_EQ(layout.panelWidth, c.panelWidth);
    EXPECT_EQ(layout.panelHeight, 29);
    EXPECT_EQ(layout.clientWidth, c.clientWidth);
    EXPECT_EQ(layout.clientHeight, 45);
  }
}

TEST(CommanderTexts, TheLogoffQuestionNamesThePort) {
  // Ports up to 127 are serial, 128 to 254 are CAN with the id counted from 128, so 133 gives 5;
  // 255 stands for offline.
  const std::pair<std::uint8_t, std::string> cases[] = {
      {1, "Logoff and close all tools on COM1?"},
      {127, "Logoff and close all tools on COM127?"},
      {128, "Logoff and close all tools on CAN-ID 0?"},
      {133, "Logoff and close all tools on CAN-ID 5?"},
      {254, "Logoff and close all tools on CAN-ID 126?"},
      {255, "Close all tools in offline modus?"},
  };
  for (const auto& [port, question] : cases) EXPECT_EQ(LogoffQuestion(port), question);
}

TEST(CommanderTexts, HotKeysIgnoreCaseAndAMissingKeyMatchesNothing) {
  EXPECT_TRUE(IsHotKey('u', 'U'));
  EXPECT_TRUE(IsHotKey('U', 'U'));
  EXPECT_FALSE(IsHotKey('i', 'U'));
  // A zero key stands for no hot key, so two equal zeros must still not match.
  EXPECT_FALSE(IsHotKey('\0', '\0'));
}

TEST(CommanderButtons, OnlineWithoutTreeHasTheControlPanelOnly) {
  const std::vector<TToolButtonSpec> install = CommanderButtons(true, false);
  // ASSERT, so that an empty list ends the test before install[0] is read.
  ASSERT_EQ(install.size(), 1u);
  EXPECT_EQ(install[0].ClassName(), "TMdiDevUser");
  EXPECT_EQ(CommanderButtons(true, true).size(), 3u) << "offline has its three tools even without a tree";
}

}  // namespace
}  // namespace dalu::shell
