/*
 * Runs the installation of one package as a state machine driven by a timer. Install picks the
 * file, resets the run and blocks in the modal window; meanwhile Tick steps from building the
 * script environment to decoding the script and on to the closing states. The script's procedures
 * call back into LogLine and DownloadProgress, which change the displayed values and notify the
 * window through Changed. A cancel travels the other way: CloseQuery sets abortRequested_, and
 * DownloadProgress hands it to the running download. LoadPaths belongs before Install, because
 * BuildEnvironment adds the path entries to each run's dictionary.
 */
#include "shell/script_loader_model.h"

#include <algorithm>
#include <cctype>

#include "devicelink/device_interface.h"
#include "platform/forms/exception_barrier.h"
#include "platform/profile/ini_file.h"
#include "platform/rtl/exception.h"
#include "script/script_file_procedures.h"
#include "script/values.h"
#include "shell/package_procedures.h"

namespace dalu::shell {
namespace {

using script::MakeRef;

constexpr const char* kPathsSection = "paths";

std::string UpperCase(std::string text) {
  // The unsigned parameter matters: std::toupper is undefined for most negative values, which a
  // plain char above 127 can have.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string NameWithoutDirectory(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

script::Ref<script::TSLCharFile> OpenScriptFile(const std::string& path) {
  auto file = MakeRef<script::TSLCharFile>();
  file->SetFileName(path);
  file->Open();
  return file;
}

}  // namespace

TScriptLoaderModel::TScriptLoaderModel(Window window, devicelink::TDeviceInterface* device)
    : window_(std::move(window)), device_(device), pathsDictionary_(MakeRef<script::TSLDictionary>()) {}

TScriptLoaderModel::~TScriptLoaderModel() = default;

// The device passed to the constructor wins. The global one is looked up at each call, so it may
// be opened after the model is built. BuildEnvironment gets here during a tick, where the
// exception becomes an aborted run.
devicelink::TDeviceInterface& TScriptLoaderModel::Device() const {
  if (device_ != nullptr) return *device_;
  if (devicelink::DeviceInterface == nullptr) throw rtl::Exception("Device interface not open");
  return *devicelink::DeviceInterface;
}

// A key given twice in the section reads as its first value both times: it
// is defined once.
bool TScriptLoaderModel::LoadPaths(const profile::IniFile* settings, const std::filesystem::path& programDirectory) {
  if (pathsLoaded_) return true;
  // Set before the null check: a first call without settings also counts as loaded, and a later
  // call with settings reads nothing.
  pathsLoaded_ = true;
  if (settings == nullptr) return false;
  // Joining with an empty name puts a separator at the end, so "/opt/app" becomes "/opt/app/" and
  // the value "fonts" yields "/opt/app/fonts".
  const std::string directory = (programDirectory / "").string();
  for (const std::string& key : settings->ReadSection(kPathsSection)) {
    if (pathsDictionary_->HasName(key)) continue;
    const std::string value = settings->ReadString(kPathsSection, key, "");
    pathsDictionary_->AddObjectWithName(MakeRef<script::TSLString>(directory + value).get(), key);
  }
  return false;
}

void TScriptLoaderModel::Install(std::uint8_t deviceIndex) {
  deviceIndex_ = deviceIndex;
  const std::optional<std::string> chosen = forms::CurrentPrompts().OpenFile(OpenDialog);
  // Cancelling the dialog leaves the previous run's state and log as they were; only deviceIndex_
  // has changed by then.
  if (!chosen) return;
  packageFile_ = *chosen;
  deserializer_ = MakeRef<script::TSLDeserializer>();
  try {
    CheckExtension();
    abortRequested_ = false;
    buttonCaption_ = kCancel;
    gauge_ = 0;
    actionStr_.clear();
    logMemo_.clear();
    state_ = RunState::Prepared;
    Changed();
    // The timer has to start first, because showModal returns only once the window has closed and
    // the steps run from ticks inside it.
    window_.enableTimer(true);
    window_.showModal();
  } catch (...) {
    window_.enableTimer(false);
    LogLine(kAborted);
    forms::ShowError(forms::MessageOf(std::current_exception()));
  }
  // No tick may come after the deserializer is released, since BuildEnvironment and RunScript
  // dereference it.
  window_.enableTimer(false);
  deserializer_.Reset();
}

void TScriptLoaderModel::CheckExtension() const {
  // The default extension is held without its dot: "abc" is compared as ".ABC".
  if (UpperExtension(packageFile_) != "." + UpperCase(OpenDialog.defaultExt))
    throw rtl::Exception("Wrong file format.");
}

void TScriptLoaderModel::Tick() {
  switch (state_) {
    case RunState::Prepared:
      // The next state is set before the work, so that a failing BuildEnvironment can override it:
      // Abort leaves Ended, and RunScript is then skipped.
      state_ = RunState::EnvironmentBuilt;
      ClearLog();
      LogLine("Installing package: " + NameWithoutDirectory(packageFile_));
      try {
        BuildEnvironment();
      } catch (...) {
        Abort(forms::MessageOf(std::current_exception()));
      }
      break;
    case RunState::EnvironmentBuilt:
      // Ticks that arrive while the script is being decoded must find ScriptRunning, or they would
      // start it a second time.
      state_ = RunState::ScriptRunning;
      RunScript();
      break;
    case RunState::ScriptEnded:
      SetAction({});
      state_ = RunState::Ended;
      break;
    // The button turns to Ok one tick after Ended, for success and failure alike; from then on
    // CloseQuery lets the window go.
    case RunState::Ended:
      buttonCaption_ = kOk;
      state_ = RunState::Finished;
      Changed();
      break;
    case RunState::ScriptRunning:
    case RunState::Finished:
      break;
  }
}

void TScriptLoaderModel::BuildEnvironment() {
  script::Ref<script::TSLCharFile> scriptFile = OpenScriptFile(packageFile_);
  deserializer_->Open(*scriptFile);
  // A second file object on the same package: the deserializer is opened on the first, while the
  // indexer and the script's FileArchive use this one.
  script::Ref<script::TSLCharFile> archive = OpenScriptFile(packageFile_);
  script::TSLDictionary& dictionary = deserializer_->Interpreter().Context().CurrentDictionary();
  dictionary.AddObjectWithName(archive.get(), "FileArchive");
  auto indexer = MakeRef<script::TSLFileIndexer>();
  indexer->IndexFile(*archive);
  dictionary.AddObjectWithName(indexer.get(), "FileIndexer");
  for (int index = 0; index < pathsDictionary_->GetCount(); ++index)
    dictionary.AddObjectWithName(pathsDictionary_->ObjectAtIndex(index), pathsDictionary_->NameAtIndex(index));
  DefineProcedures(dictionary);
}

void TScriptLoaderModel::DefineProcedures(script::TSLDictionary& dictionary) {
  devicelink::TDeviceInterface& device = Device();
  const std::uint8_t index = deviceIndex_;
  auto define = [&](script::Ref<script::TSLObject> procedure, const char* name) {
    dictionary.AddObjectWithName(procedure.get(), name);
  };
  define(MakeRef<TSLDownloadProcedure>(device, index,
                                       [this](std::uint8_t kind, const std::string& text, std::uint8_t percent,
                                              bool& cancel) { DownloadProgress(kind, text, percent, cancel); }),
         "download");
  define(MakeRef<TSLOpenFileProcedure>(), "openfile");
  define(MakeRef<TSLIndexFileProcedure>(), "indexfile");
  define(MakeRef<script::TSLRunScriptProcedure>(), "runscript");
  define(MakeRef<script::TSLEndScriptProcedure>(), "endscript");
  define(MakeRef<TSLStartProcedure>(device, index), "start");
  define(MakeRef<TSLSleepProcedure>(), "sleep");
  define(MakeRef<TSLLogProcedure>([this](const std::string& text) { LogLine(text); }), "log");
  define(MakeRef<TSLReadMemoryProcedure>(device, index), "readmemory");
  define(MakeRef<TSLDeviceClassProcedure>(device, index), "DeviceClass");
  define(MakeRef<TSLDeviceVersionProcedure>(device, index), "DeviceVersion");
  define(MakeRef<TSLDeviceRevisionProcedure>(device, index), "DeviceRevision");
  define(MakeRef<TSLMonitorVersionProcedure>(device, index), "MonitorVersion");
  define(MakeRef<TSLMonitorRevisionProcedure>(device, index), "MonitorRevision");
  define(MakeRef<TSLMonitorSubrevisionProcedure>(device, index), "MonitorSubrevision");
  define(MakeRef<TSLDriveChannelsProcedure>(device, index), "DriveChannels");
  define(MakeRef<TSLCheckErrorLogProcedure>(device, index), "CheckErrorLog");
  define(MakeRef<TSLReleaseInfoProcedure>(device, index), "ReleaseInfo");
}

// Only the first top-level object of the package runs; what follows it
// (the sections among it) is never read as script.
void TScriptLoaderModel::RunScript() {
  try {
    deserializer_->DecodeObject();
    state_ = RunState::ScriptEnded;
  } catch (...) {
    Abort(forms::MessageOf(std::current_exception()));
  }
}

// The box pumps events: the ticks under it find a running state and wait,
// so nothing runs on in a half-built or broken environment.
void TScriptLoaderModel::Abort(const std::string& message) {
  state_ = RunState::ScriptRunning;
  forms::ShowError(message);
  LogLine(kAborted);
  state_ = RunState::Ended;
}

void TScriptLoaderModel::LogLine(const std::string& text) {
  logMemo_.push_back(text);
  Changed();
}

// cancel is set but never cleared here, and start and searching reports leave it alone, so a
// cancel takes effect at the next item or erasing report.
void TScriptLoaderModel::DownloadProgress(std::uint8_t kind, const std::string& text, std::uint8_t percent,
                                          bool& cancel) {
  switch (kind) {
    case devicelink::progressStart:
      gauge_ = 0;
      SetAction("Loading " + NameWithoutDirectory(text));
      break;
    case devicelink::progressItem:
      SetGauge(percent);
      if (abortRequested_) cancel = true;
      break;
    case devicelink::progressSearching:
      gauge_ = 0;
      SetAction(text);
      break;
    case devicelink::progressErasing:
      actionStr_ = text;
      SetGauge(percent);
      if (abortRequested_) {
        cancel = true;
        SetGauge(0);
      }
      break;
    default:
      break;
  }
}

bool TScriptLoaderModel::ButtonClick() { return CloseQuery(); }

// A cancel isn't carried out here: the window stays open until the run reaches Finished and the
// caption is Ok.
bool TScriptLoaderModel::CloseQuery() {
  if (buttonCaption_ == kOk) return true;
  abortRequested_ = true;
  return false;
}

void TScriptLoaderModel::SetAction(std::string text) {
  actionStr_ = std::move(text);
  Changed();
}

void TScriptLoaderModel::SetGauge(int percent) {
  gauge_ = percent;
  Changed();
}

void TScriptLoaderModel::ClearLog() {
  logMemo_.clear();
  Changed();
}

void TScriptLoaderModel::Changed() const {
  if (window_.changed) window_.changed();
}

}  // namespace dalu::shell
