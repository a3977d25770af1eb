#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::shell {

// The command bar's rules without its window: which tool buttons a
// controller gets, the texts that name the controller, and where the
// buttons lie.

inline constexpr int kCommanderSlotCount = 41;

struct TToolButtonSpec {
  std::string Name;     // "NewTMdiParamInspect"
  std::string Caption;  // "&Para"
  std::string Hint;     // "Parameter Inspector"
  char HotKey;
  // The tool window's class: the name without "New".
  std::string ClassName() const { return Name.substr(3); }
};

// The buttons of a commander, in order: offline, or online without a
// parameter tree (an INSTALL login), or online with one.
std::vector<TToolButtonSpec> CommanderButtons(bool noTree, bool offline);

// A controller as the texts name it: "COM1", "CAN-ID 5".
std::string DeviceName(std::uint8_t port);

// The model's product name, or "undefined" when it holds no parameter tree.
std::string ProductOrUndefined(parameters::TDeviceServices& services);
// "Commander: Z100-KX on COM1", "... on CAN-ID 5", "... offline".
std::string CommanderCaption(parameters::TDeviceServices& services);
// A tool window's caption: "Parameter Inspector: Z100-KX on COM1",
// "... CAN-ID 5", "... offline".
std::string ToolCaption(const std::string& hint, parameters::TDeviceServices& services);
// The question before the commander closes its tools and logs off.
std::string LogoffQuestion(std::uint8_t port);

// A key press matches a hot key without regard to case.
bool IsHotKey(char key, char hotKey);

// Where the buttons lie: 61 x 21 pixels at top 4, 64 pixels apart from left
// 4, inside a panel 4 pixels wider than the last button and 29 high; the
// window's client area is the panel with its margins on both sides, widened
// to the caption's width plus 75 with the panel centred.
struct TCommanderLayout {
  static constexpr int kButtonWidth = 61;
  static constexpr int kButtonHeight = 21;
  static constexpr int kButtonTop = 4;
  static constexpr int kButtonLeft = 4;
  static constexpr int kButtonStep = 64;
  static constexpr int kPanelHeight = 29;
  static constexpr int kPanelMargin = 8;
  static constexpr int kCaptionAllowance = 75;

  int panelLeft;
  int panelTop;
  int panelWidth;
  int panelHeight;
  int clientWidth;
  int clientHeight;

  static int ButtonLeft(int index) { return kButtonLeft + index * kButtonStep; }
};
TCommanderLayout LayoutCommander(int buttonCount, int captionWidth);

}  // namespace dalu::shell
