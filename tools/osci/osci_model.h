#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/osci/channel.h"
#include "tools/osci/osci_setup.h"
#include "tools/osci/osci_view.h"
#include "tools/osci/recorder_addresses.h"

namespace dalu::parameters {
class TDeviceServices;
class TParameter;
}  // namespace dalu::parameters
namespace dalu::rtl {
class TextFileReader;
class TextFileWriter;
}  // namespace dalu::rtl

namespace dalu::tools {

class TVariableList;

// The oscilloscope of one controller without its widgets: the set-up
// pages, the two channels, the recorder set-up write, the view numbers and
// the files. The window shows it and forwards input; tests drive it.
class TOsciModel {
public:
  enum SelectorIndex { kSelChanA = 0, kSelChanB = 1, kSelLevel = 2, kSelBit = 3 };

  TOsciModel(parameters::TDeviceServices& services, TVariableList& variables,
             TOsciSettings settings);
  TOsciModel(const TOsciModel&) = delete;
  TOsciModel& operator=(const TOsciModel&) = delete;

  parameters::TDeviceServices& Services() const { return services_; }
  TVariableList& Variables() const { return variables_; }
  const TRecorderAddresses& Addresses() const { return settings_.addresses; }
  std::int32_t NumberOfSamples() const { return settings_.numberOfSamples; }

  TOsciSetup setup;
  TChannel& ChannelA() { return channelA_; }
  TChannel& ChannelB() { return channelB_; }
  TSelector& Selector(int index) { return selectors_[index]; }
  TOsciView view;

  // What the window hooks in: clearing and redrawing the traces, the info
  // line, showing the variable box (true after OK).
  std::function<void()> onTracesCleared;
  std::function<void()> onInfoChanged;
  std::function<bool()> onEditVariables;

  // --- Variable boxes ---------------------------------------------------
  // Refills the five boxes from the variable list, keeping each choice that
  // still names the same variable.
  void RefreshVariableBoxes(int lastEditedRow);
  // The box holds a variable with an address text.
  bool HoldsAddress(const TVariableBox& box) const;
  bool HoldsParameter(const TVariableBox& box) const;
  // The user picks item `index` of a selector's variable box, drive box,
  // or of the condition box; each runs the reaction of the set-up pages.
  // Failures raise; the window shows them.
  void SelectVariable(int selector, int index);
  void SelectDrive(int selector, int index);
  void SelectConditionVariable(int index);
  void VariableBoxChanged(int selector);
  void DriveBoxChanged(int selector);
  std::string ConditionUnit() const;

  // --- Trigger and acquire pages -----------------------------------------
  void SetTrigMode(TTrigMode mode);
  void SetAcqMode(TAcqMode mode);
  void SetMultiShot(bool ticked);
  // Field checks: correct the text to the limit after a message box.
  // `enterKey` picks the Enter key's variant of the maximum message.
  void CheckSampleRate(bool enterKey);
  void CheckDelayPretrigger();
  void CheckTriggerLevel();
  std::int32_t LastDelay() const { return lastDelay_; }
  std::int32_t LastPretrigger() const { return lastPretrigger_; }

  // --- Recorder set-up write -----------------------------------------------
  void WriteAcquisitionSetup();
  void WriteLevelTrigger();
  void WriteCurveTrigger();
  void WriteBitTrigger();
  void WriteTriggerCondition();
  // Answers true when the shot was taken at once (not pretriggered).
  bool ArmManualTrigger();

  // --- Acquisition state -----------------------------------------------------
  bool activeA = false;
  bool activeB = false;
  bool dataValid = false;
  int sampleCount = 0;
  // Channel A (B) is active when its box holds a variable with an address.
  void DecideActiveChannels();
  void ClearTraces();
  // A channel box's change clears only its own channel's trace.
  void ClearTracesOf(int selector);

  // --- Acquisition (the Start/Abort and Shot buttons) ---------------------
  // What the buttons and the info label show; the window follows it after
  // onStateChanged.
  struct TControls {
    bool abortCaption = false;  // "Abort" instead of "Start"
    bool startEnabled = true;
    bool shotEnabled = false;
    bool pagesEnabled = true;
    bool fileButtonsEnabled = true;
    bool exportEnabled = true;
    bool viewButtonsEnabled = true;
    std::string infoLabel;
    bool infoOpaque = false;
  };
  TControls controls;
  std::function<void()> onStateChanged;
  // The click of the Start/Abort button: a click while an acquisition runs
  // (nested in its device waits) is the Abort. Shows its failures.
  void StartAbortClicked();
  void ShotClicked();
  bool Acquiring() const { return acquiring_; }

  // --- View ---------------------------------------------------------------
  // Fits both axes and the time axis to the active channels; false when no
  // active channel holds samples (nothing changes then).
  bool FitView();
  // 0 milliseconds, 1 seconds on the time axis.
  int timeUnit = 0;
  // Back to milliseconds (a new recording or a loaded file holds them).
  void ResetTimeUnit();
  double TimeFactorToMs() const { return timeUnit == 1 ? 1000.0 : 1.0; }

  // The display page: a colour box's choice; leaving a scale or offset
  // edit of value axis 0 (A, Y1) or 1 (B, Y2). A refused text returns to
  // the saved one (the text when the edit was entered) after a message.
  void SetColour(int channel, int index);
  std::string savedEditText;
  void ApplyScaleText(int channel);
  void ApplyOffsetText(int channel);
  // The user panned a value axis: its offset edit follows.
  void OriginChanged(int channel);
  // The display page's scales and offsets onto the view (after a read).
  void ApplyDisplaySettings();
  // The view's scales and offsets into the display page (after a fit).
  void ShowViewInEdits();

  // The two lines below the chart, in parts drawn one after the other, and
  // the texts that follow the channels' units.
  struct TInfoPart {
    std::string text;
    bool bold = false;
    std::uint32_t colour = 0;   // 0x00BBGGRR
    bool startsEntryB = false;  // channel B's entry, 4 pixels after A's
  };
  struct TInfoText {
    std::vector<TInfoPart> line1, line2;
    std::string captionY1, captionY2;
    std::string offsetLabel[2], scaleLabel[2];
    std::string levelUnitLabel;
  };
  TInfoText InfoText() const;
  // The description above a printed chart.
  std::vector<std::string> PrintLines() const;

  // --- Buttons of the file group: the dialogs, overwrite questions and
  // messages; Open answers true when a file was loaded. Failures raise.
  bool OpenClicked(int& lastEditedRow);
  void SaveClicked() const;
  void ExportClicked() const;

  // --- Files ------------------------------------------------------------------
  void WriteConfigBlock(rtl::TextFileWriter& file) const;
  void ReadConfigBlock(rtl::TextFileReader& file);
  void ReadChannelData(rtl::TextFileReader& file);
  // The whole configuration file with the variable block first; channel
  // data of the active channels when both boxes still show what was
  // recorded. Refuses channels that do not hold 256 samples.
  void SaveConfiguration(const std::filesystem::path& path) const;
  void LoadConfiguration(const std::filesystem::path& path, int& lastEditedRow);
  // Default.ose: variables and window block only.
  void LoadDefaults(const std::filesystem::path& path, int& lastEditedRow);
  void ExportCsv(const std::filesystem::path& path) const;
  // What the variable boxes showed at the last start or load.
  std::string recordedA, recordedB;

private:
  void RefreshInfo() const;
  void WriteChannelSetup(TChannel& channel, int selector, bool active, std::uint32_t readPtr,
                         std::uint32_t readPtrSeg, const char* name);
  parameters::TParameter& ResolveParameter(int selector, bool useDrive);
  parameters::TParameter& FindParameterOrRaise(std::uint16_t id) const;
  void BlankDrive(TSelector& selector);
  void WriteWord(std::uint32_t address, std::int64_t value);
  bool ChannelDataWritable() const;
  void ReadCondition(rtl::TextFileReader& file);

  void Acquire();
  void AbortAcquisition();
  void PollRecorder();
  void ReadChannels();
  void Changed() const;

  bool acquiring_ = false;
  bool abortRequested_ = false;
  bool endMultiShotRequested_ = false;
  bool nextShotRequested_ = false;
  parameters::TDeviceServices& services_;
  TVariableList& variables_;
  TOsciSettings settings_;
  TChannel channelA_;
  TChannel channelB_;
  std::array<TSelector, 4> selectors_;
  int lastVariableIndex_ = 0;
  int lastDriveIndex_ = 0;
  int lastCondIndex_ = 0;
  bool multiShotRemembered_ = false;
  std::int32_t lastPretrigger_ = 10;
  std::int32_t lastDelay_ = 400;
};

}  // namespace dalu::tools
