// The oscilloscope configuration files (*.ose) and the CSV export.
#include <algorithm>

#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text_file.h"
#include "tools/osci/osci_model.h"
#include "tools/show_failure.h"
#include "tools/tool_errors.h"
#include "tools/variable_list.h"

namespace dalu::tools {

namespace {

constexpr const char* kClassLine = "TMdiOsciForm";
constexpr const char* kConfigFilter = "Osci Config File(*.ose)|*.ose";
constexpr const char* kCsvFilter = "Osci data file(*.csv)|*.csv";
constexpr const char* kOverwrite = "File already exists. Do you want to overwrite it?";
// SaveConfiguration writes the texts of these parameters between the configuration block and the
// channel data. An id that the factory doesn't find leaves no line, so there are at most four.
constexpr std::uint16_t kIdentificationIds[] = {7, 3, 4, 5};
// Up to four identification lines can stand before the channel heading, so with one line each the
// heading is the fifth at the latest.
constexpr int kIdentificationSearch = 5;

[[noreturn]] void InvalidFile() { throw ENoValidFile("Invalid file"); }

// Turns the end of the file into an exception, so a file that is cut short stops the reading at
// the missing line.
std::string Line(rtl::TextFileReader& file) {
  std::string line;
  if (!file.ReadLine(line)) throw rtl::EInOutError("Read beyond end of file");
  return line;
}

// An index line of a box with `count` items; -1 too where the box may
// have no selection.
int IndexLine(rtl::TextFileReader& file, int count, bool noneAllowed = false) {
  const std::int32_t index = rtl::StrToInt(Line(file));
  // With a count of 4, the indexes 0 to 3 pass and 4 throws; -1 passes only with noneAllowed. An
  // empty box accepts no index but that -1.
  if (index >= count || index < (noneAllowed ? -1 : 0)) InvalidFile();
  return index;
}

int VariableIndexLine(rtl::TextFileReader& file, const TVariableBox& box) {
  const int index = IndexLine(file, static_cast<int>(box.items.size()));
  // The entry kEditVarItem is an item of the box but is refused as a stored choice. IndexLine has
  // checked the range by now, which this access needs.
  if (box.items[index] == kEditVarItem) InvalidFile();
  return index;
}

std::int32_t NumberLine(rtl::TextFileReader& file, std::int32_t minimum, std::int32_t maximum) {
  // Unlike an index, a number out of range is not refused but moved to the nearer limit: with 0
  // and 63, a 70 is taken as 63.
  return std::clamp(rtl::StrToInt(Line(file)), minimum, maximum);
}

std::int32_t SnappedTo400(std::int32_t value) {
  const std::int32_t steps = rtl::Round(value / 400.0);
  // Rounds to the nearest multiple of 400: 900 / 400 is 2.25, so two steps give 800. A value that
  // rounds to no step, such as 150, is returned unchanged instead of becoming 0.
  return steps > 0 ? steps * 400 : value;
}

void WriteIndex(rtl::TextFileWriter& file, int index) { file.WriteLine(std::to_string(index)); }

void WriteCondition(rtl::TextFileWriter& file, const TOsciSetup& setup) {
  // A condition that is off is a single line, and one that is on is three. ReadCondition relies on
  // this to know how many lines follow.
  if (!setup.condOn) return file.WriteLine("F");
  file.WriteLine("T");
  WriteIndex(file, setup.cond.index);
  file.WriteLine(setup.condLevelText);
}

bool FileMayBeWritten(const std::string& path, forms::BoxType type) {
  std::error_code error;
  // With the error code, exists returns false instead of throwing when the path can't be examined,
  // so the question is left out in that case too.
  if (!std::filesystem::exists(path, error)) return true;
  return forms::Ask(type, kOverwrite, {forms::Button::Yes, forms::Button::No}) ==
         forms::Button::Yes;
}

}  // namespace

// The lines carry no names, so their order is the format: a line added or moved here needs the
// same change in ReadConfigBlock. The trigger mode decides how many lines follow it: none for
// Manual, two for Curve, four or six for Bit, five or seven for Level.
void TOsciModel::WriteConfigBlock(rtl::TextFileWriter& file) const {
  file.WriteLine(kClassLine);
  // On any other text in this line ReadConfigBlock returns quietly and leaves the settings as they
  // are.
  file.WriteLine("1");
  WriteIndex(file, setup.colourA);
  WriteIndex(file, setup.colourB);
  file.WriteLine(setup.scaleText[0]);
  file.WriteLine(setup.offsetText[0]);
  file.WriteLine(setup.scaleText[1]);
  file.WriteLine(setup.offsetText[1]);
  WriteIndex(file, setup.chanA.index);
  WriteIndex(file, setup.chanB.index);
  WriteIndex(file, setup.chanADrive.index);
  WriteIndex(file, setup.chanBDrive.index);
  WriteIndex(file, static_cast<int>(setup.trigMode));
  switch (setup.trigMode) {
    case TTrigMode::Level:
      WriteIndex(file, setup.levelEdge);
      WriteIndex(file, setup.level.index);
      file.WriteLine(setup.levelText);
      WriteIndex(file, setup.levelDrive.index);
      WriteCondition(file, setup);
      break;
    case TTrigMode::Curve:
      WriteIndex(file, setup.curveDrive);
      file.WriteLine(setup.curveText);
      break;
    case TTrigMode::Bit:
      WriteIndex(file, setup.bitEdge);
      WriteIndex(file, setup.bit.index);
      WriteIndex(file, setup.bitDrive.index);
      WriteCondition(file, setup);
      break;
    case TTrigMode::Manual:
      break;
  }
  file.WriteLine(setup.sampleRateText);
  WriteIndex(file, static_cast<int>(setup.acqMode));
  // Normal has no value to store. The reader goes by the mode line just before to tell whether
  // this line exists.
  if (setup.acqMode != TAcqMode::Normal) file.WriteLine(setup.delPretText);
  file.WriteLine(setup.multiShot ? "T" : "F");
}

void TOsciModel::ReadCondition(rtl::TextFileReader& file) {
  if (Line(file) != "T") {
    setup.condOn = false;
    return;
  }
  // Where no condition is allowed it stays off, but the variable and level lines are still read,
  // so that the lines after them keep their places.
  setup.condOn = setup.condAllowed;
  SelectConditionVariable(VariableIndexLine(file, setup.cond));
  setup.condLevelText = Line(file);
}

// Each setting is applied as soon as it is read. An exception half way therefore leaves the
// earlier settings changed and the later ones as they were.
void TOsciModel::ReadConfigBlock(rtl::TextFileReader& file) {
  if (Line(file) != kClassLine) InvalidFile();
  if (Line(file) != "1") return;
  const int colours = static_cast<int>(kColourTexts.size());
  SetColour(0, IndexLine(file, colours));
  SetColour(1, IndexLine(file, colours));
  for (int channel = 0; channel < 2; ++channel) {
    // The two Apply methods fall back to savedEditText, so the text in force goes there before the
    // file's line replaces it. A scale or offset out of range then shows a message, keeps the
    // current value and lets the reading go on.
    savedEditText = setup.scaleText[channel];
    setup.scaleText[channel] = Line(file);
    ApplyScaleText(channel);
    savedEditText = setup.offsetText[channel];
    setup.offsetText[channel] = Line(file);
    ApplyOffsetText(channel);
  }
  const int chanA = VariableIndexLine(file, setup.chanA);
  const int chanB = VariableIndexLine(file, setup.chanB);
  ShowingFailure([&] { SelectVariable(kSelChanA, chanA); });
  ShowingFailure([&] { SelectVariable(kSelChanB, chanB); });
  // The drive indexes are checked against the item counts that the drive boxes have at this
  // moment, so the variables must be selected first.
  const int driveA = IndexLine(file, static_cast<int>(setup.chanADrive.items.size()), true);
  const int driveB = IndexLine(file, static_cast<int>(setup.chanBDrive.items.size()), true);
  setup.chanADrive.index = driveA;
  setup.chanBDrive.index = driveB;
  const auto mode =
      static_cast<TTrigMode>(IndexLine(file, static_cast<int>(kTrigModeTexts.size())));
  const int edges = static_cast<int>(kEdgeTexts.size());
  switch (mode) {
    case TTrigMode::Level: {
      setup.levelEdge = IndexLine(file, edges);
      const int level = VariableIndexLine(file, setup.level);
      setup.levelText = Line(file);
      ShowingFailure([&] { SelectVariable(kSelLevel, level); });
      setup.levelDrive.index =
          IndexLine(file, static_cast<int>(setup.levelDrive.items.size()), true);
      ReadCondition(file);
      break;
    }
    case TTrigMode::Curve:
      setup.curveDrive = IndexLine(file, static_cast<int>(kCurveDriveTexts.size()));
      // Going through a number limits the curve to 0 to 63, the range of the form's spin box.
      setup.curveText = std::to_string(NumberLine(file, 0, 63));
      break;
    case TTrigMode::Bit: {
      setup.bitEdge = IndexLine(file, edges);
      const int bit = VariableIndexLine(file, setup.bit);
      ShowingFailure([&] { SelectVariable(kSelBit, bit); });
      setup.bitDrive.index = IndexLine(file, static_cast<int>(setup.bitDrive.items.size()), true);
      ReadCondition(file);
      break;
    }
    case TTrigMode::Manual:
      // Manual has no condition lines in the file, so the condition is switched off here.
      setup.condOn = false;
      break;
  }
  SetTrigMode(mode);
  setup.sampleRateText =
      std::to_string(SnappedTo400(NumberLine(file, TOsciSetup::kMinRate, TOsciSetup::kMaxRate)));
  const auto acqMode =
      static_cast<TAcqMode>(IndexLine(file, static_cast<int>(kAcqModeTexts.size())));
  // Each mode keeps its value in a member of its own, filled before SetAcqMode is called. A delay
  // is rounded to steps of 400, a pretrigger isn't, and Normal reads no line.
  if (acqMode == TAcqMode::Pretriggered)
    lastPretrigger_ = NumberLine(file, TOsciSetup::kMinPretrigger, TOsciSetup::kMaxPretrigger);
  else if (acqMode == TAcqMode::Delayed)
    lastDelay_ = SnappedTo400(NumberLine(file, TOsciSetup::kMinDelay, TOsciSetup::kMaxDelay));
  SetAcqMode(acqMode);
  // A "T" in the file counts only where multiShotEnabled permits it, as that flag stands after the
  // acquire mode has been set.
  const bool multiShot = Line(file) == "T" && setup.multiShotEnabled;
  SetMultiShot(multiShot);
}

// Loads the samples that may follow the configuration. If no heading turns up within the searched
// lines, it returns with the traces and dataValid untouched.
void TOsciModel::ReadChannelData(rtl::TextFileReader& file) {
  bool found = false;
  std::string line;
  for (int i = 0; i < kIdentificationSearch && !found && file.ReadLine(line); ++i) {
    // The line is compared in capitals, so "ChannelData" as SaveConfiguration writes it matches.
    // The parameter is an unsigned char because toupper is undefined for negative values.
    std::transform(line.begin(), line.end(), line.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    found = line == "CHANNELDATA";
  }
  if (!found) return;
  // The heading doesn't tell which channels follow. That comes from the settings just read, with
  // channel A before channel B as in SaveConfiguration.
  DecideActiveChannels();
  timeUnit = 0;
  channelA_.SetActive(activeA);
  channelB_.SetActive(activeB);
  channelA_.abort = channelB_.abort = false;
  if (activeA) channelA_.LoadFromText(file);
  if (activeB) channelB_.LoadFromText(file);
  // Notes which variables the samples belong to; ChannelDataWritable compares these texts with the
  // boxes later.
  recordedA = activeA ? setup.chanA.Text() : std::string();
  recordedB = activeB ? setup.chanB.Text() : std::string();
  dataValid = true;
}

// True while the samples still fit the chosen variables. After a recording of channel A alone, for
// example, choosing an address for B makes this false, and the configuration is then saved without
// samples.
bool TOsciModel::ChannelDataWritable() const {
  if (!activeA && !activeB) return false;
  const auto unchanged = [this](bool active, const TVariableBox& box, const std::string& recorded) {
    return active ? HoldsAddress(box) && box.Text() == recorded : !HoldsAddress(box);
  };
  return unchanged(activeA, setup.chanA, recordedA) && unchanged(activeB, setup.chanB, recordedB);
}

void TOsciModel::SaveConfiguration(const std::filesystem::path& path) const {
  const bool withChannels = ChannelDataWritable();
  // Checked before the writer is created, so a wrong number of samples throws without touching a
  // file.
  if (withChannels && ((activeA && channelA_.SampleCount() != TChannel::kFileSamples) ||
                       (activeB && channelB_.SampleCount() != TChannel::kFileSamples)))
    throw rtl::Exception("Invalid data");
  rtl::TextFileWriter file(path);
  variables_.SaveToText(file);
  WriteConfigBlock(file);
  if (parameters::TParameterFactory* factory = services_.Factory()) {
    for (std::uint16_t id : kIdentificationIds)
      if (parameters::TParameter* parameter = factory->FindParameter(id))
        file.WriteLine(parameter->GetText());
  }
  if (withChannels) {
    file.WriteLine("ChannelData");
    if (activeA) channelA_.SaveToText(file, TimeFactorToMs());
    if (activeB) channelB_.SaveToText(file, TimeFactorToMs());
  }
  file.Close();
}

void TOsciModel::LoadDefaults(const std::filesystem::path& path, int& lastEditedRow) {
  rtl::TextFileReader file(path);
  variables_.LoadFromText(file);
  // The boxes must hold the file's variables before the configuration block is read, since its
  // indexes are checked against their items.
  RefreshVariableBoxes(lastEditedRow);
  ReadConfigBlock(file);
}

void TOsciModel::LoadConfiguration(const std::filesystem::path& path, int& lastEditedRow) {
  rtl::TextFileReader file(path);
  variables_.LoadFromText(file);
  RefreshVariableBoxes(lastEditedRow);
  ReadConfigBlock(file);
  // A file with channel data holds exactly this many samples for each active channel;
  // SaveConfiguration refuses to write any other number.
  sampleCount = TChannel::kFileSamples;
  ReadChannelData(file);
}

// Writes as many rows as the shortest source has: with 1000 samples expected, 1000 in channel A
// and 800 in B, there are 800. Without an active channel the file is left empty.
void TOsciModel::ExportCsv(const std::filesystem::path& path) const {
  rtl::TextFileWriter file(path);
  const auto heading = [this](int number, const TVariableBox& box, int selector) {
    return "Channel[" + std::to_string(number) + "](" + box.Text() + "[" +
           selectors_[selector].unit + "])";
  };
  std::string header = "Time(ms)";
  int rows = NumberOfSamples();
  if (activeA) {
    header += "," + heading(1, setup.chanA, kSelChanA);
    rows = std::min(rows, channelA_.SampleCount());
  }
  if (activeB) {
    header += "," + heading(2, setup.chanB, kSelChanB);
    rows = std::min(rows, channelB_.SampleCount());
  }
  if (activeA || activeB) {
    file.WriteLine(header);
    // Both channels share one time column, taken from A where it is active. With a step of 2, an
    // offset of -10 and a factor of 1, row 3 gets the time -4.
    const TChannel& timeChannel = activeA ? channelA_ : channelB_;
    for (int i = 0; i < rows; ++i) {
      std::string row =
          rtl::FloatToStr((i * timeChannel.timeStep + timeChannel.timeOffset) * TimeFactorToMs());
      if (activeA) row += "," + rtl::FloatToStr(channelA_.ScaledValue(i));
      if (activeB) row += "," + rtl::FloatToStr(channelB_.ScaledValue(i));
      file.WriteLine(row);
    }
  }
  file.Close();
}

// Returns false when the dialog is cancelled, with nothing changed, so that the form can skip
// fitting the view.
bool TOsciModel::OpenClicked(int& lastEditedRow) {
  forms::FileDialog dialog;
  dialog.filter = kConfigFilter;
  const std::optional<std::string> path = forms::CurrentPrompts().OpenFile(dialog);
  if (!path) return false;
  LoadConfiguration(*path, lastEditedRow);
  return true;
}

void TOsciModel::SaveClicked() const {
  forms::FileDialog dialog;
  dialog.filter = kConfigFilter;
  const std::optional<std::string> path = forms::CurrentPrompts().SaveFile(dialog);
  if (!path || !FileMayBeWritten(*path, forms::BoxType::Warning)) return;
  SaveConfiguration(*path);
}

void TOsciModel::ExportClicked() const {
  // Tested before the dialog opens, so no file name is asked for when there is nothing to export.
  if (!dataValid) return forms::ShowMessage("Invalid data");
  forms::FileDialog dialog;
  dialog.filter = kCsvFilter;
  const std::optional<std::string> path = forms::CurrentPrompts().SaveFile(dialog);
  if (!path || !FileMayBeWritten(*path, forms::BoxType::Confirmation)) return;
  ExportCsv(*path);
}

}  // namespace dalu::tools
