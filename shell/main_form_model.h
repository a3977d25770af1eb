#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QPointer>

#include "platform/forms/idle_handler.h"
#include "shell/mdi_child_params.h"
#include "shell/startup_settings.h"

namespace dalu::shell {

class TAbstractMdiChild;
class TMdiCommander;

// The main window's state and rules without the window: the start-up
// sequence of the idle handler, the cyclic update of the tool windows, the
// table of commanders and what the settings file gave.
class TMainFormModel {
public:
  // What the sequence and the cycle act on; the window fills these in, the
  // tests give fakes.
  struct Hooks {
    // One step of the device interface's open sequence; true once open.
    std::function<bool()> OpenStep;
    // The package installer's paths; false on the call that loads them.
    std::function<bool()> LoadPaths;
    // Frees the splash form (at most once; later calls do nothing).
    std::function<void()> FreeSplash;
    std::function<void()> ShowMaximized;
    // The tool windows in the frame's order, guarded.
    std::function<std::vector<QPointer<TAbstractMdiChild>>()> Children;
    // Drains the script run-time's autorelease pool.
    std::function<void()> DrainPool;
  };

  enum class IdleStates : std::uint8_t { OpeningLink, LoadingPaths, Running };
  // Indexed by device index; 0 is not used.
  static constexpr std::size_t kCommanderSlots = 257;

  explicit TMainFormModel(Hooks hooks);

  void ApplySettings(const TStartupSettings& settings);

  // The start-up sequence, one state per call while the queue is empty.
  // `done` turns true once the program runs; a nested call (from a wait
  // inside a step) leaves it false and does nothing.
  void AppIdle(bool& done);
  // AppIdle as the idle handler runs it: an error of a step is shown (error
  // beep and box) and the sequence goes on at the next call; while the link
  // is being opened the handler waits at its slow tick.
  forms::IdleResult IdleStep();

  // Every 1000 ms: each tool window's Update (skipped as a whole while a
  // tick is still running), then the autorelease pool is drained, unless
  // the tick came inside a wait that pumps events or inside the cycle (a box
  // of an update): objects of the interrupted work are still in use. An
  // error of one window is shown and the others are still updated.
  void UpdateTimerTimer();

  // The logoff callback of every commander.
  void CommanderClosed(std::uint8_t deviceIndex);

  IdleStates IdleState() const { return idleState_; }
  bool IdleBusy() const { return idleBusy_; }
  bool UpdateBusy() const { return updateBusy_; }
  bool Activated() const { return activated_; }
  // True on the first activation only.
  bool Activate();

  std::array<TMdiCommander*, kCommanderSlots> Commanders{};
  TMdiChildParams ChildParams;
  std::int32_t FlashBase = TStartupSettings::kDefaultFlashBase;
  std::string LoginIdText = "User";
  std::string PackageExtension;
  std::string PackageFilter;
  std::string PackageTitle;
  std::string PackageLoginId;

private:
  void UpdateChildren();

  Hooks hooks_;
  IdleStates idleState_ = IdleStates::OpeningLink;
  bool idleBusy_ = false;
  bool updateBusy_ = false;
  bool activated_ = false;
};

}  // namespace dalu::shell
