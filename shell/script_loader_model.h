#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/prompts.h"
#include "script/char_file.h"
#include "script/collections.h"
#include "script/deserializer.h"

namespace dalu::devicelink {
class TDeviceInterface;
}
namespace dalu::profile {
class IniFile;
}

namespace dalu::shell {

// The package installer without its window: it runs one package (a script
// with "%@FILE:" sections) for one logged-in controller, in six states that
// the window's 250 ms timer advances, and holds what the window shows.
class TScriptLoaderModel {
public:
  enum class RunState : std::uint8_t {
    Prepared = 0,
    EnvironmentBuilt = 1,
    ScriptRunning = 2,
    ScriptEnded = 3,
    Ended = 4,
    Finished = 5
  };

  // What the window does for the model.
  struct Window {
    // Shows the window modally; answers when it has closed.
    std::function<void()> showModal;
    std::function<void(bool enabled)> enableTimer;
    // Something the window shows has changed.
    std::function<void()> changed;
  };

  static constexpr const char* kCancel = "Cancel";
  static constexpr const char* kOk = "Ok";
  static constexpr const char* kAborted = "Installation aborted";

  // `device`: the controllers' door (null: the program's DeviceInterface).
  TScriptLoaderModel(Window window, devicelink::TDeviceInterface* device = nullptr);
  ~TScriptLoaderModel();
  TScriptLoaderModel(const TScriptLoaderModel&) = delete;
  TScriptLoaderModel& operator=(const TScriptLoaderModel&) = delete;

  // The first call reads the section "paths" of the settings (null: none)
  // into PathsDictionary, each key a string of the program directory and
  // the key's value, and answers false; later calls answer true.
  bool LoadPaths(const profile::IniFile* settings, const std::filesystem::path& programDirectory);

  // Runs one package for the device: the open dialog, then the window.
  void Install(std::uint8_t deviceIndex);
  // One tick of the window's timer.
  void Tick();
  void BuildEnvironment();
  void RunScript();

  void LogLine(const std::string& text);
  void DownloadProgress(std::uint8_t kind, const std::string& text, std::uint8_t percent, bool& cancel);

  // The button and the window's close box (Escape too): while the button
  // says "Cancel" they only ask the script to stop; answers whether the
  // window may close (with the OK result).
  bool ButtonClick();
  bool CloseQuery();

  // Set by the launch before Install.
  forms::FileDialog OpenDialog;

  std::uint8_t DeviceIndex() const { return deviceIndex_; }
  RunState State() const { return state_; }
  bool AbortRequested() const { return abortRequested_; }
  bool PathsLoaded() const { return pathsLoaded_; }
  const script::TSLDictionary& PathsDictionary() const { return *pathsDictionary_; }
  const std::string& ActionStr() const { return actionStr_; }
  int Gauge() const { return gauge_; }
  const std::vector<std::string>& LogMemo() const { return logMemo_; }
  const std::string& ButtonCaption() const { return buttonCaption_; }
  // The package being run.
  const std::string& PackageFile() const { return packageFile_; }

private:
  devicelink::TDeviceInterface& Device() const;
  void CheckExtension() const;
  void DefineProcedures(script::TSLDictionary& dictionary);
  // An error of a step ends the run: its message, "Installation aborted",
  // and the button that closes the window.
  void Abort(const std::string& message);
  void SetAction(std::string text);
  void SetGauge(int percent);
  void ClearLog();
  void Changed() const;

  Window window_;
  devicelink::TDeviceInterface* device_;
  std::uint8_t deviceIndex_ = 0;
  script::Ref<script::TSLDeserializer> deserializer_;
  script::Ref<script::TSLDictionary> pathsDictionary_;
  bool pathsLoaded_ = false;
  RunState state_ = RunState::Prepared;
  bool abortRequested_ = false;
  std::string packageFile_;
  std::string actionStr_;
  int gauge_ = 0;
  std::vector<std::string> logMemo_;
  std::string buttonCaption_ = kCancel;
};

}  // namespace dalu::shell
