// One acquisition: the set-up write, arming, polling the recorder while the
// user may abort or take a shot, and reading the channels back.
#include <set>

#include "parameters/device_services.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/flag_guard.h"
#include "tools/osci/osci_model.h"

namespace dalu::tools {

namespace {

// The recorder is read on passes 0, 10, 20 and so on; passes between them still react to the
// user's requests.
constexpr int kPollReadEvery = 10;

// The controllers whose recorder an acquisition uses now: each has one.
std::set<const parameters::TDeviceServices*>& RecordersInUse() {
  // One set serves all models, so two models sharing the same device services cannot acquire
  // together.
  static std::set<const parameters::TDeviceServices*> inUse;
  return inUse;
}

// Without a device there is nothing to read, which counts as stopped.
bool ProgramStopped(parameters::TDeviceServices& services) {
  if (!services.IsDevice()) return true;
  return (services.ReadValue(parameters::TDeviceServices::kStatusWordAddress) & 1) != 0;
}

}  // namespace

void TOsciModel::Changed() const {
  if (onStateChanged) onStateChanged();
}

// One button starts and aborts, told apart by abortCaption. A click during Acquire re-enters here:
// the first one aborts and clears the caption, and further ones end at the acquiring_ test until
// the outer call has returned.
void TOsciModel::StartAbortClicked() {
  if (controls.abortCaption) return AbortAcquisition();
  if (acquiring_) return;  // an aborted acquisition is still ending
  if (RecordersInUse().count(&services_) != 0) return forms::ShowMessage("Application is busy!");
  rtl::FlagGuard acquiring(acquiring_);
  RecordersInUse().insert(&services_);
  try {
    Acquire();
  } catch (...) {
    // The controls are reset before the message appears, so the window is consistent while it is
    // open. Control then falls through to the erase below, which frees the controller for another
    // start.
    const std::string message = forms::MessageOf(std::current_exception());
    controls.abortCaption = false;
    controls.shotEnabled = false;
    controls.fileButtonsEnabled = true;
    controls.exportEnabled = false;
    dataValid = false;
    controls.infoLabel.clear();
    controls.infoOpaque = false;
    Changed();
    forms::ShowMessage(message);
  }
  RecordersInUse().erase(&services_);
  controls.startEnabled = true;
  controls.pagesEnabled = true;
  Changed();
}

void TOsciModel::Acquire() {
  controls.startEnabled = false;
  controls.pagesEnabled = false;
  controls.fileButtonsEnabled = false;
  controls.viewButtonsEnabled = false;
  // Requests left from the previous run must go before polling starts; a stale abort would end the
  // new acquisition on its first pass.
  endMultiShotRequested_ = nextShotRequested_ = false;
  abortRequested_ = false;
  dataValid = false;
  channelA_.SetActive(false);
  channelB_.SetActive(false);
  if (onTracesCleared) onTracesCleared();
  Changed();
  DecideActiveChannels();
  // Start and the pages come back on in StartAbortClicked once this returns.
  if (!activeA && !activeB) {
    controls.fileButtonsEnabled = true;
    controls.exportEnabled = false;
    Changed();
    return forms::ShowMessage("Invalid or no variable selected");
  }
  ResetTimeUnit();
  channelA_.abort = channelB_.abort = false;
  if (ProgramStopped(services_)) {
    forms::ShowMessage(services_.ProductName() + " is stopped! " +
                       "Osciloscope functions are not available.");
  } else {
    // The length is in bytes and a sample takes two, so 512 gives 256 samples.
    sampleCount = static_cast<int>(services_.ReadValue(settings_.addresses.buffLength) / 2);
    // The button is needed again at once, now as Abort.
    controls.startEnabled = true;
    controls.abortCaption = true;
    Changed();
    WriteAcquisitionSetup();
    // Automatic modes are armed by this write. In manual mode ArmManualTrigger decides: when it
    // answers false, the shot button is enabled for the user.
    if (setup.trigMode != TTrigMode::Manual)
      WriteWord(settings_.addresses.trigEnable, 1);
    else if (!ArmManualTrigger())
      controls.shotEnabled = true;
    Changed();
    PollRecorder();
    ReadChannels();
  }
  // Reached after a full run, an abort and a stopped program alike, so dataValid, not these
  // controls, tells whether there is data.
  controls.abortCaption = false;
  controls.shotEnabled = false;
  controls.viewButtonsEnabled = true;
  controls.fileButtonsEnabled = true;
  controls.exportEnabled = true;
  Changed();
}

// Polls until bit 0 of trigEnable clears. The local enable starts at 1 so that the first pass runs
// and fetches the real words; on passes without a read, the label follows the last runState.
void TOsciModel::PollRecorder() {
  const TRecorderAddresses& a = settings_.addresses;
  std::uint32_t runState = 0;
  std::uint32_t enable = 1;
  for (int pass = 0; (enable & 1) != 0; ++pass) {
    if (pass % kPollReadEvery == 0 && !abortRequested_) {
      runState = services_.ReadValue(a.runState);
      enable = services_.ReadValue(a.trigEnable);
    } else if (abortRequested_) {
      // An abort is handled on the next pass without waiting for a tenth one. Clearing the local
      // enable as well ends the loop after this pass, with no further read.
      WriteWord(a.trigEnable, 0);
      enable = 0;
      WriteWord(a.runState, 0);
      WriteWord(a.multiShot, 0);
    }
    if (endMultiShotRequested_) WriteWord(a.multiShot, 0);
    if (nextShotRequested_) WriteWord(a.trigManBuff, 1);
    controls.infoOpaque = true;
    switch (runState) {
      case 0:
        controls.infoLabel =
            setup.trigMode == TTrigMode::Manual && setup.acqMode == TAcqMode::Pretriggered
                ? "Waiting for shot"
                : "Waiting for trigger";
        break;
      case 1:
        controls.infoLabel = "Waiting for delayed start";
        break;
      case 2:
        controls.infoLabel = "Sampling";
        // The abort test matters because AbortAcquisition has just switched this button off.
        if (!controls.shotEnabled && setup.multiShot && !abortRequested_)
          controls.shotEnabled = true;
        break;
      default:
        break;
    }
    if (pass % kPollReadEvery == 0) Changed();
  }
}

void TOsciModel::ReadChannels() {
  // A read that was skipped (mode word not 1, program stopped) or cut
  // short by Abort shows nothing.
  bool read = false;
  const auto readChannel = [&](TChannel& channel, bool active, const char* text) {
    if (!active || abortRequested_) return;
    controls.infoLabel = text;
    Changed();
    // ReadSamples also answers true when an abort cut it short, so the channel's flag is checked
    // too.
    const bool complete = channel.ReadSamples(services_) && !channel.abort;
    channel.SetActive(complete);
    read = read || complete;
  };
  readChannel(channelA_, activeA, "Reading data channel A");
  readChannel(channelB_, activeB, "Reading data channel B");
  controls.infoOpaque = false;
  controls.infoLabel.clear();
  Changed();
  // Tested again after reading, because the program may have stopped meanwhile. Both traces are
  // then hidden and dataValid keeps the false that Acquire gave it.
  if (ProgramStopped(services_)) {
    channelA_.SetActive(false);
    channelB_.SetActive(false);
    if (onTracesCleared) onTracesCleared();
    forms::ShowMessage(services_.ProductName() + " is stopped! Data is invalid");
    return;
  }
  if (abortRequested_ || !read) return;
  // The names are kept with the data, so a later change of the selection does not relabel it; an
  // inactive channel gets an empty name.
  recordedA = activeA ? setup.chanA.Text() : std::string();
  recordedB = activeB ? setup.chanB.Text() : std::string();
  ApplyDisplaySettings();
  dataValid = true;
}

// Writes nothing to the controller itself. abortRequested_ makes PollRecorder clear the recorder
// words, while each channel's abort flag stops a read in progress before its next sample.
void TOsciModel::AbortAcquisition() {
  controls.shotEnabled = false;
  abortRequested_ = true;
  for (TChannel* channel : {&channelA_, &channelB_}) {
    channel->abort = true;
    channel->SetActive(false);
  }
  controls.abortCaption = false;
  // Start stays off until the aborted acquisition has ended.
  controls.startEnabled = false;
  dataValid = false;
  Changed();
}

// Only leaves a request for PollRecorder: in manual pretriggered mode it writes 1 to trigManBuff,
// otherwise it clears multiShot.
void TOsciModel::ShotClicked() {
  if (setup.trigMode == TTrigMode::Manual && setup.acqMode == TAcqMode::Pretriggered)
    nextShotRequested_ = true;
  else
    endMultiShotRequested_ = true;
  controls.shotEnabled = false;
  Changed();
}

}  // namespace dalu::tools
