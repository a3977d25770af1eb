/*
 * Decides what a controller's command bar offers, how its texts name the controller and how wide
 * the bar gets, without touching a window. The port number drives the texts: it is offline, a CAN
 * port or a COM port, and the captions and the logoff question branch on that. Button count and
 * caption width alone determine the layout.
 */
#include "shell/commander_bar.h"

#include <algorithm>
#include <cctype>

#include "parameters/device_services.h"

namespace dalu::shell {

using parameters::PortFirstCan;
using parameters::PortOffline;

namespace {

const TToolButtonSpec kParameterInspector{"NewTMdiParamInspect", "&Para", "Parameter Inspector", 'P'};
const TToolButtonSpec kOscilloscope{"NewTMdiOsciForm", "&Osci", "Oscilloscope", 'O'};

TToolButtonSpec CurveInspector(char hotKey) { return {"NewTMdiCurveForm", "C&urve", "Curve Inspector", hotKey}; }

// PortOffline is excluded explicitly, so the offline marker never gets a CAN-ID.
bool IsCan(std::uint8_t port) { return port >= PortFirstCan && port != PortOffline; }

// IDs count from zero: PortFirstCan itself is CAN-ID 0.
std::string CanId(std::uint8_t port) { return "CAN-ID " + std::to_string(port - PortFirstCan); }

std::string Com(std::uint8_t port) { return "COM" + std::to_string(port); }

}  // namespace

std::string DeviceName(std::uint8_t port) { return IsCan(port) ? CanId(port) : Com(port); }

std::vector<TToolButtonSpec> CommanderButtons(bool noTree, bool offline) {
  // Tested first, so noTree has no effect offline.
  if (offline) return {kParameterInspector, CurveInspector('I'), kOscilloscope};
  std::vector<TToolButtonSpec> buttons{{"NewTMdiDevUser", "&Control", "Control Panel", 'C'}};
  if (noTree) return buttons;
  buttons.insert(buttons.end(), {kParameterInspector, CurveInspector('U'), kOscilloscope,
                                 {"NewTMdiErrorForm", "&Error", "Error Inspector", 'E'}});
  return buttons;
}

std::string ProductOrUndefined(parameters::TDeviceServices& services) {
  // The factory is tested first, so the product name is asked for only when there is one.
  return services.Factory() != nullptr ? services.ProductName() : "undefined";
}

std::string CommanderCaption(parameters::TDeviceServices& services) {
  const std::uint8_t port = services.Port();
  if (port == PortOffline) return "Commander: " + services.ProductName() + " offline";
  const std::string name = ProductOrUndefined(services);
  return "Commander: " + name + " on " + DeviceName(port);
}

std::string ToolCaption(const std::string& hint, parameters::TDeviceServices& services) {
  const std::uint8_t port = services.Port();
  // DeviceName does not fit here, because a tool caption puts "on" before a COM port but not
  // before a CAN-ID.
  const std::string where = port == PortOffline ? " offline" : IsCan(port) ? " " + CanId(port) : " on " + Com(port);
  return hint + ": " + ProductOrUndefined(services) + where;
}

std::string LogoffQuestion(std::uint8_t port) {
  if (port == PortOffline) return "Close all tools in offline modus?";
  return "Logoff and close all tools on " + DeviceName(port) + "?";
}

bool IsHotKey(char key, char hotKey) {
  // toupper is undefined for negative values other than EOF, which a plain char may hold; hence
  // the cast.
  const auto upper = [](char c) { return std::toupper(static_cast<unsigned char>(c)); };
  // A hot key of 0 means none and matches no key, not even 0.
  return hotKey != 0 && upper(key) == upper(hotKey);
}

TCommanderLayout LayoutCommander(int buttonCount, int captionWidth) {
  using L = TCommanderLayout;
  // Four buttons: the last starts at 4 + 3 * 64 = 196 and ends at 257, so the panel is 261 wide
  // and the client area 277. A count of zero is laid out as one button.
  const int lastRight = L::ButtonLeft(std::max(buttonCount, 1) - 1) + L::kButtonWidth;
  TCommanderLayout layout{};
  layout.panelLeft = L::kPanelMargin;
  layout.panelTop = L::kPanelMargin;
  layout.panelWidth = lastRight + 4;
  layout.panelHeight = L::kPanelHeight;
  layout.clientWidth = layout.panelWidth + 2 * layout.panelLeft;
  layout.clientHeight = layout.panelHeight + 2 * layout.panelTop;
  const int captionNeeds = captionWidth + L::kCaptionAllowance;
  // With the panel of 261 above, a caption 250 wide needs 325, and the panel moves to (325 - 261)
  // / 2 = 32.
  if (layout.clientWidth < captionNeeds) {
    layout.clientWidth = captionNeeds;
    layout.panelLeft = (captionNeeds - layout.panelWidth) / 2;
  }
  return layout;
}

}  // namespace dalu::shell
