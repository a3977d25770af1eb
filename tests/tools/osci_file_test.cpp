/*
 * Checks what the oscilloscope model writes to and reads from its files: the window block, the
 * whole configuration with its optional channel data, the CSV export and osci.ini, and the
 * corrections made to typed rates and delays. Most tests fill a model through Record, which stands
 * in for a real recording, then write a file into the program directory and compare its lines or
 * load it into a second model. The helpers LinesOf and WriteLines carry the text between the files
 * and the expectations.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/program_dir.h"
#include "platform/rtl/text_file.h"
#include "tests/parameters/description_fixture.h"
#include "tests/tools/osci_fixture.h"

namespace dalu::tools::test {
namespace {

using parameters::test::ErrorOf;

// Reads in binary mode so that the CR stays visible and a line without it is reported. A missing
// file and an empty one both give no lines.
std::vector<std::string> LinesOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << "line without CR LF: " << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  rtl::TextFileWriter file(path);
  for (const std::string& line : lines) file.WriteLine(line);
  // Closed here, before a test opens the file for reading.
  file.Close();
}

// The block is left behind in block.txt, overwritten by the next call; WindowBlockRoundTrip reads
// it again from there.
std::vector<std::string> WindowBlockOf(const TOsciModel& model) {
  const auto path = rtl::ProgramDir() / "block.txt";
  rtl::TextFileWriter file(path);
  model.WriteConfigBlock(file);
  file.Close();
  return LinesOf(path);
}

// Sine is box index 0 and Ramp index 1; "None" follows as 2 and "Edit var ..." as 3. The scale of
// 0.5 makes scaled values differ from raw ones: a raw 97 becomes 48.5.
std::vector<TVariableField> TwoWords() {
  return {MemoryWord("Sine", 0x1000, 0.5, "V", "SI"), MemoryWord("Ramp", 0x1002, 1.0, "mm", "UI")};
}

// A recording as the start leaves it: both channels with 256 samples.
void Record(TOsciModel& model) {
  // Selecting by index needs boxes already filled from the variable list, so RefreshVariableBoxes
  // must have run on the model.
  model.SelectVariable(TOsciModel::kSelChanA, 0);
  model.SelectVariable(TOsciModel::kSelChanB, 1);
  model.DecideActiveChannels();
  model.setup.trigMode = TTrigMode::Manual;
  model.WriteAcquisitionSetup();
  for (int i = 0; i < 256; ++i) {
    // The largest value is 255 * 97 = 24735, so the samples also stay positive when read as signed
    // words.
    model.ChannelA().SetSample(i, (i * 97) % 0x10000);
    model.ChannelB().SetSample(i, i * 2);
  }
  model.sampleCount = 256;
  // The names of the recorded variables are kept beside the samples. Saving writes channel data
  // only while the boxes still show these names.
  model.recordedA = model.setup.chanA.Text();
  model.recordedB = model.setup.chanB.Text();
  model.ChannelA().SetActive(true);
  model.ChannelB().SetActive(true);
  model.dataValid = true;
}

// With two variables, the "2", "2" after the four chart numbers is "None" in both channel boxes,
// and "-1", "-1" says that no drive is chosen. Then come trigger mode 3 for manual, the rate of
// 400, acquisition mode 0 and "F" for multi shot. Manual adds no trigger lines and normal
// acquisition no delay line, which leaves 16.
TEST(OsciFile, ManualNormalWindowBlockHas16Lines) {
  OsciRig rig(TwoWords());
  rig.model.SetTrigMode(TTrigMode::Manual);
  EXPECT_EQ(WindowBlockOf(rig.model),
            (std::vector<std::string>{"TMdiOsciForm", "1", "3", "0", "1.00", "-4.00", "1.00",
                                      "-4.00", "2", "2", "-1", "-1", "3", "400", "0", "F"}));
}

TEST(OsciFile, WindowBlockRoundTrip) {
  // These masks allow the condition; with the rig's default masks it would be dropped on reading,
  // as ConditionNeedsItsLevel shows.
  OsciRig rig(TwoWords(), 0x0015, 0x002A);
  TOsciModel& m = rig.model;
  ASSERT_TRUE(m.setup.condAllowed);
  m.SelectVariable(TOsciModel::kSelChanA, 1);
  m.SelectVariable(TOsciModel::kSelLevel, 0);
  m.setup.levelEdge = 2;
  m.setup.levelText = "-1.5";
  m.setup.condOn = true;
  m.SelectConditionVariable(1);
  m.setup.condLevelText = "3";
  m.setup.sampleRateText = "1200";
  m.SetAcqMode(TAcqMode::Delayed);
  m.setup.delPretText = "2000";
  // 2000 us is exactly 5 ticks of 400 us, so the check leaves the text as it is.
  m.CheckDelayPretrigger();
  m.SetMultiShot(true);
  m.SetColour(0, 1);
  const std::vector<std::string> block = WindowBlockOf(m);
  EXPECT_EQ(block,
            (std::vector<std::string>{
                "TMdiOsciForm", "1",  "1",    "0", "1.00", "-4.00", "1.00", "-4.00", "1", "2",
                "-1",           "-1", "0",    "2", "0",    "-1.5",  "-1",   "T",     "1", "3",
                "1200",         "2",  "2000", "T"}));
  OsciRig other(TwoWords(), 0x0015, 0x002A);
  // This is the file that the WindowBlockOf call above wrote from the first model.
  rtl::TextFileReader file(rtl::ProgramDir() / "block.txt");
  other.model.ReadConfigBlock(file);
  EXPECT_EQ(WindowBlockOf(other.model), block);
  EXPECT_EQ(other.model.ChannelA().Colour(), 0x00008000u);
  EXPECT_EQ(other.model.LastDelay(), 2000);
}

TEST(OsciFile, ConditionNeedsItsLevel) {
  // Read at the user level, "T" leaves the condition off.
  OsciRig rig(TwoWords());
  // After the channel boxes and drives, mode 2 reads as the bit trigger and the 1 behind it as its
  // edge. The lines after "T" are the condition's variable and level.
  WriteLines(rtl::ProgramDir() / "c.txt",
             {"TMdiOsciForm", "1", "3", "0", "1",  "0", "1", "0", "2",   "2", "-1",
              "-1",           "2", "1", "0", "-1", "T", "1", "5", "400", "0", "F"});
  rtl::TextFileReader file(rtl::ProgramDir() / "c.txt");
  rig.model.ReadConfigBlock(file);
  EXPECT_FALSE(rig.model.setup.condOn);
  EXPECT_EQ(rig.model.setup.trigMode, TTrigMode::Bit);
  EXPECT_EQ(rig.model.setup.bitEdge, 1);
}

// Reading a block corrects some values silently and rejects others with an error. A number out of
// range is brought back into it, while an index or a mode that names nothing stops the reading.
TEST(OsciFile, ValuesOutsideTheFieldRules) {
  struct Case {
    const char* what;
    std::vector<std::string> block;
    std::string error;
    std::string rate, delPret;
    bool multiShot;
  };
  const std::vector<std::string> head{"TMdiOsciForm", "1", "3", "0", "1", "0", "1", "0"};
  // The head ends just before the channel box indexes, so a tail starts with the entries for
  // channels A and B.
  const auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> lines = head;
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
  };
  // Rates and delays are rounded to ticks of 400 us, halves to the even count: 600 is 1.5 ticks
  // and 1000 is 2.5, and both give 800. Box index 3 is "Edit var ...", which is no variable, and 4
  // lies past the end. A "T" for multi shot holds in the delayed case but not in the normal and
  // pretriggered ones.
  const std::vector<Case> cases = {
      {"rate snapped", with({"2", "2", "-1", "-1", "3", "1000", "0", "T"}), "", "800", "", false},
      {"rate above", with({"2", "2", "-1", "-1", "3", "99999999", "0", "F"}), "", "26200000", "",
       false},
      {"pretrigger clamped", with({"2", "2", "-1", "-1", "1", "0", "9", "600", "1", "150", "T"}),
       "", "800", "99", false},
      {"delay snapped", with({"2", "2", "-1", "-1", "1", "0", "9", "400", "2", "1000", "T"}), "",
       "400", "800", true},
      {"edit var", with({"3", "2", "-1", "-1", "3", "400", "0", "F"}), "Invalid file", "", "",
       false},
      {"box index", with({"4", "2", "-1", "-1", "3", "400", "0", "F"}), "Invalid file", "", "",
       false},
      {"drive index", with({"2", "2", "0", "-1", "3", "400", "0", "F"}), "Invalid file", "", "",
       false},
      {"trigger mode", with({"2", "2", "-1", "-1", "4"}), "Invalid file", "", "", false},
      {"colour", {"TMdiOsciForm", "1", "4"}, "Invalid file", "", "", false},
      {"class", {"TMdiGridForm"}, "Invalid file", "", "", false},
      {"short", with({"2", "2"}), "Read beyond end of file", "", "", false},
      {"number", with({"x"}), "'x' is not a valid integer value", "", "", false},
  };
  for (const Case& c : cases) {
    // A new model for each case, so that no value set by an earlier block can satisfy a later
    // expectation.
    OsciRig rig(TwoWords());
    WriteLines(rtl::ProgramDir() / "c.txt", c.block);
    rtl::TextFileReader file(rtl::ProgramDir() / "c.txt");
    EXPECT_EQ(ErrorOf([&] { rig.model.ReadConfigBlock(file); }), c.error) << c.what;
    // After an error the fields may be half read, so only the message is compared.
    if (!c.error.empty()) continue;
    EXPECT_EQ(rig.model.setup.sampleRateText, c.rate) << c.what;
    if (!c.delPret.empty()) {
      EXPECT_EQ(rig.model.setup.delPretText, c.delPret) << c.what;
    }
    EXPECT_EQ(rig.model.setup.multiShot, c.multiShot) << c.what;
  }
}

// The file starts with the variable list and ends with the channel data. Each channel takes 262
// lines, 6 of heading and 256 samples, so two channels and the "ChannelData" line make 525.
TEST(OsciFile, ConfigurationRoundTripWithChannelData) {
  OsciRig rig(TwoWords());
  Record(rig.model);
  rig.model.FitView();
  const auto path = rtl::ProgramDir() / "two.ose";
  rig.model.SaveConfiguration(path);
  const std::vector<std::string> lines = LinesOf(path);
  ASSERT_EQ(lines[0], "TVariableList");
  const auto data = std::find(lines.begin(), lines.end(), "ChannelData");
  ASSERT_NE(data, lines.end());
  EXPECT_EQ(lines.end() - data, 1 + 2 * 262);
  // The channel's heading begins with its scale and its type.
  EXPECT_EQ(*(data + 1), "0.5");
  EXPECT_EQ(*(data + 2), "SI");

  // The list is empty and the boxes are not filled beforehand, so loading has to bring the
  // variables and make the selections from the file alone.
  TVariableList fresh;
  OsciController controller;
  TOsciModel loaded(controller.services, fresh, {});
  int lastEdited = 0;
  loaded.LoadConfiguration(path, lastEdited);
  EXPECT_EQ(fresh.Count(), 2);
  EXPECT_TRUE(loaded.dataValid);
  EXPECT_TRUE(loaded.ChannelA().Active());
  EXPECT_TRUE(loaded.ChannelB().Active());
  EXPECT_EQ(loaded.sampleCount, 256);
  for (int i : {0, 17, 255}) {
    EXPECT_EQ(loaded.ChannelA().Sample(i), rig.model.ChannelA().Sample(i));
    EXPECT_EQ(loaded.ChannelB().ScaledValue(i), rig.model.ChannelB().ScaledValue(i));
  }
  EXPECT_EQ(loaded.ChannelA().type, "SI");
  EXPECT_EQ(loaded.setup.chanA.Text(), "Sine");
}

TEST(OsciFile, LowerCaseChannelDataOnOnlyChannelA) {
  OsciRig rig(TwoWords());
  Record(rig.model);
  // Index 2 is "None". Together with the cleared name and flag this leaves channel A as the only
  // recorded one, and the section shrinks to 1 + 262 lines.
  rig.model.SelectVariable(TOsciModel::kSelChanB, 2);
  rig.model.activeB = false;
  rig.model.recordedB.clear();
  const auto path = rtl::ProgramDir() / "a.ose";
  rig.model.SaveConfiguration(path);
  std::vector<std::string> lines = LinesOf(path);
  const auto data = std::find(lines.begin(), lines.end(), "ChannelData");
  ASSERT_NE(data, lines.end());
  EXPECT_EQ(lines.end() - data, 1 + 262);
  *data = "channeldata";
  // The keyword now stands in lower case, and loading must still find the section.
  WriteLines(path, lines);
  OsciRig other(TwoWords());
  int lastEdited = 0;
  other.model.LoadConfiguration(path, lastEdited);
  EXPECT_TRUE(other.model.activeA);
  EXPECT_FALSE(other.model.activeB);
  EXPECT_TRUE(other.model.ChannelA().Active());
  EXPECT_EQ(other.model.ChannelA().Sample(100), rig.model.ChannelA().Sample(100));
}

TEST(OsciFile, ChannelDataOnlyWhileTheBoxesShowTheRecording) {
  OsciRig rig(TwoWords());
  Record(rig.model);
  // The recorded name is still "Ramp", so channel B no longer matches. The whole section is then
  // left out, channel A's samples included.
  rig.model.SelectVariable(TOsciModel::kSelChanB, 0);  // B now shows Sine
  const auto path = rtl::ProgramDir() / "changed.ose";
  rig.model.SaveConfiguration(path);
  const std::vector<std::string> lines = LinesOf(path);
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "ChannelData"), lines.end());
}

TEST(OsciFile, SaveRefusesOtherThan256SamplesBeforeTouchingTheFile) {
  OsciRig rig(TwoWords());
  Record(rig.model);
  rig.model.ChannelA().SetSampleCount(300);
  const auto path = rtl::ProgramDir() / "long.ose";
  // The old content shows whether saving opened the file before it checked the sample count.
  WriteLines(path, {"old"});
  EXPECT_EQ(ErrorOf([&] { rig.model.SaveConfiguration(path); }), "Invalid data");
  EXPECT_EQ(LinesOf(path), (std::vector<std::string>{"old"}));
}

// At 200000 us a sample, 256 samples span 51.2 s, so the fit switches to seconds and the time step
// becomes 0.2. Files must still carry 200 ms, whatever unit the chart shows.
TEST(OsciFile, FilesHoldMillisecondsAfterTheFitChoseSeconds) {
  OsciRig rig(TwoWords());
  rig.model.setup.sampleRateText = "200000";
  Record(rig.model);
  ASSERT_TRUE(rig.model.FitView());
  ASSERT_EQ(rig.model.timeUnit, 1);
  EXPECT_EQ(rig.model.ChannelA().timeStep, 0.2);
  const auto path = rtl::ProgramDir() / "slow.csv";
  rig.model.ExportCsv(path);
  const std::vector<std::string> lines = LinesOf(path);
  ASSERT_EQ(lines.size(), 257u);
  EXPECT_EQ(lines[0], "Time(ms),Channel[1](Sine[V]),Channel[2](Ramp[mm])");
  EXPECT_EQ(lines[2], "200,48.5,2");
  rig.model.SaveConfiguration(rtl::ProgramDir() / "slow.ose");
  const std::vector<std::string> saved = LinesOf(rtl::ProgramDir() / "slow.ose");
  const auto data = std::find(saved.begin(), saved.end(), "ChannelData");
  ASSERT_NE(data, saved.end());
  // The fifth line after the keyword is the time step of channel A.
  EXPECT_EQ(*(data + 5), "200");
  rig.model.ResetTimeUnit();
  EXPECT_EQ(rig.model.timeUnit, 0);
  EXPECT_EQ(rig.model.ChannelA().timeStep, 200.0);
}

// The number of rows is the smaller of the configured number and the samples held, plus one
// heading line: 300 configured with 256 held gives 257 lines, 256 with 10 gives 11.
TEST(OsciFile, ExportRows) {
  struct Case {
    std::int32_t numberOfSamples;
    int samples;
    bool a, b;
    std::size_t lines;
    std::string header;
  };
  // The cases share one file name. The last must therefore empty the file left by the case before
  // it to come out at 0 lines.
  for (const Case& c : {Case{256, 256, true, false, 257, "Time(ms),Channel[1](Sine[V])"},
                        Case{300, 256, false, true, 257, "Time(ms),Channel[2](Ramp[mm])"},
                        Case{100, 256, true, true, 101, ""}, Case{256, 10, true, false, 11, ""},
                        Case{256, 256, false, false, 0, ""}}) {
    // Built by hand because OsciRig makes its model with default settings, and the number of
    // samples has to vary here.
    OsciController controller;
    TVariableList variables;
    for (const TVariableField& field : TwoWords()) variables.Insert(variables.Count(), field);
    TOsciSettings settings;
    settings.numberOfSamples = c.numberOfSamples;
    TOsciModel model(controller.services, variables, settings);
    model.RefreshVariableBoxes(0);
    Record(model);
    model.ChannelA().SetSampleCount(c.samples);
    // Set after Record, which decides the active channels from the selected boxes.
    model.activeA = c.a;
    model.activeB = c.b;
    const auto path = rtl::ProgramDir() / "rows.csv";
    model.ExportCsv(path);
    const std::vector<std::string> lines = LinesOf(path);
    EXPECT_EQ(lines.size(), c.lines) << c.numberOfSamples << " " << c.samples;
    if (!c.header.empty()) {
      EXPECT_EQ(lines[0], c.header);
    }
  }
}

TEST(OsciFile, ButtonsAskBeforeOverwriting) {
  OsciRig rig(TwoWords());
  forms::ScriptedPrompts prompts;
  // Without valid data the click ends in a message, before any file dialog.
  rig.model.ExportClicked();
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Invalid data"}));
  Record(rig.model);
  const auto path = (rtl::ProgramDir() / "kept.csv").string();
  WriteLines(path, {"kept"});
  prompts.AnswerFile(path);
  // Answers are queued in the order the click asks: first the file, then whether to overwrite it.
  prompts.Answer(forms::Button::No);
  rig.model.ExportClicked();
  EXPECT_EQ(LinesOf(path), (std::vector<std::string>{"kept"}));
  // The two buttons ask differently: the export with a confirmation box, the configuration with a
  // warning box.
  EXPECT_EQ(prompts.Boxes().back().type, forms::BoxType::Confirmation);
  EXPECT_EQ(prompts.FileDialogs().back().filter, "Osci data file(*.csv)|*.csv");
  prompts.AnswerFile(path);
  prompts.Answer(forms::Button::No);
  rig.model.SaveClicked();
  EXPECT_EQ(prompts.Boxes().back().type, forms::BoxType::Warning);
  EXPECT_EQ(prompts.Boxes().back().text, "File already exists. Do you want to overwrite it?");
  EXPECT_EQ(prompts.FileDialogs().back().filter, "Osci Config File(*.ose)|*.ose");
  EXPECT_EQ(LinesOf(path), (std::vector<std::string>{"kept"}));
  // An empty answer is a cancelled dialog, which OpenClicked reports as false.
  prompts.AnswerFile(std::nullopt);
  int lastEdited = 0;
  EXPECT_FALSE(rig.model.OpenClicked(lastEdited));
}

// A number may be hex with a "$" or decimal, so 4096 is 0x1000. Text that is no number, such as
// "fast", leaves the default for that key, and a missing file leaves the defaults checked below.
TEST(OsciFile, OsciIni) {
  WriteLines(rtl::ProgramDir() / "osci.ini",
             {"[General]", "Osci_Number_Samp=100", "[Addresses]", "Osci_Trig_Mode=$1E3B8",
              "OsciB_Read_Ptr_Seg=4096", "Osci_Run_State=fast"});
  const TOsciSettings settings = ReadOsciIni();
  EXPECT_EQ(settings.numberOfSamples, 100);
  EXPECT_EQ(settings.addresses.trigMode, 0x1E3B8u);
  EXPECT_EQ(settings.addresses.chanBReadPtrSeg, 4096u);
  EXPECT_EQ(settings.addresses.runState, 0xE3D2u);
  EXPECT_EQ(RecorderAddressKeys().size(), 23u);
  const TOsciSettings defaults = ReadOsciIni(rtl::ProgramDir() / "missing.ini");
  EXPECT_EQ(defaults.numberOfSamples, 256);
  EXPECT_EQ(defaults.addresses.chanBReadPtrSeg, 0xE30Eu);
}

// Rounding to a tick is silent, while passing a limit shows a message. An empty text counts as
// below the minimum. The enter flag changes only the spacing in the maximum message, and the table
// holds both forms.
TEST(OsciFields, SampleRateAndDelayChecks) {
  struct Case {
    std::string typed;
    bool enter;
    std::string corrected;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"1000", false, "800", {}},
      {"600", false, "800", {}},
      {"26200001", false, "26200000", {"Max sample rate value is 26200000us"}},
      {"26200001", true, "26200000", {"Max sample rate value is 26200000 us"}},
      {"", false, "400", {"Min sample rate value is 400 us"}},
      {"399", true, "400", {"Min sample rate value is 400 us"}},
  };
  for (const Case& c : cases) {
    OsciRig rig({});
    forms::ScriptedPrompts prompts;
    // One answer is queued for each message expected.
    for (std::size_t i = 0; i < c.messages.size(); ++i) prompts.Answer(forms::Button::Ok);
    rig.model.setup.sampleRateText = c.typed;
    rig.model.CheckSampleRate(c.enter);
    EXPECT_EQ(rig.model.setup.sampleRateText, c.corrected) << c.typed;
    EXPECT_EQ(prompts.Texts(), c.messages) << c.typed;
  }
  OsciRig rig({});
  forms::ScriptedPrompts prompts;
  prompts.Answer(forms::Button::Ok);
  rig.model.SetAcqMode(TAcqMode::Pretriggered);
  EXPECT_EQ(rig.model.setup.delPretText, "10");
  rig.model.setup.delPretText = "100";
  rig.model.CheckDelayPretrigger();
  EXPECT_EQ(rig.model.setup.delPretText, "99");
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Max pretrigger value is 99%"}));
  // Delay and pretrigger keep separate last values. The delay is rounded from 1000 to 800 without
  // a message, and going back to pretriggered brings the 99 again, not the 800.
  rig.model.SetAcqMode(TAcqMode::Delayed);
  rig.model.setup.delPretText = "1000";
  rig.model.CheckDelayPretrigger();
  EXPECT_EQ(rig.model.setup.delPretText, "800");
  EXPECT_EQ(rig.model.LastDelay(), 800);
  rig.model.SetAcqMode(TAcqMode::Pretriggered);
  EXPECT_EQ(rig.model.setup.delPretText, "99");
}

}  // namespace
}  // namespace dalu::tools::test
