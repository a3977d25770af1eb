/*
 * Checks what the oscilloscope model shows to the user. Typed offsets and scales go from the setup
 * texts into the view's origin, and OriginChanged brings a panned origin back into the text.
 * InfoText and PrintLines put the same setup into words for the screen and the printout. These
 * tests need no recorder; the last one runs an acquisition on the simulated one and watches the
 * label and the shot button on the way.
 */
#include <gtest/gtest.h>

#include "platform/forms/scripted_prompts.h"
#include "tests/tools/osci_fixture.h"

namespace dalu::tools::test {
namespace {

// Joins the parts without a separator, so in the expected texts the entry for channel B follows
// directly on that of channel A.
std::string TextOf(const std::vector<TOsciModel::TInfoPart>& parts) {
  std::string text;
  for (const TOsciModel::TInfoPart& part : parts) text += part.text;
  return text;
}

// The origin is -offset - 4 * scale, the offset being the negated centre of the axis. At first
// -4.00 and 1.00 give 0; an offset of 10 gives -14, and a scale of 2 gives 4 - 8 = -4, keeping the
// centre.
TEST(OsciDisplay, OffsetAndScaleEditsRefuseTheirLimits) {
  struct Case {
    bool offset;
    std::string typed;
    std::string shown;
    std::vector<std::string> messages;
    double origin;  // of Y1, 8 divisions
  };
  const Case cases[] = {
      {true, "40000", "-4.00", {"Max value: 32767!"}, 0.0},
      {true, "-40000", "-4.00", {"Min value: -32768!"}, 0.0},
      {true, "10", "10", {}, -14.0},
      {false, "0.001", "1.00", {"Min value: 0.01!"}, 0.0},
      {false, "40000", "1.00", {"Max value: 32767!"}, 0.0},
      {false, "2", "2", {}, -4.0},
  };
  for (const Case& c : cases) {
    OsciRig rig({});
    forms::ScriptedPrompts prompts;
    for (std::size_t i = 0; i < c.messages.size(); ++i) prompts.Answer(forms::Button::Ok);
    TOsciModel& m = rig.model;
    std::string& edit = c.offset ? m.setup.offsetText[0] : m.setup.scaleText[0];
    // The text from before the edit has to be saved first, because a refused value is replaced by
    // it. An accepted one stays as typed, "10" and not "10.00".
    m.savedEditText = edit;
    edit = c.typed;
    if (c.offset)
      m.ApplyOffsetText(0);
    else
      m.ApplyScaleText(0);
    EXPECT_EQ(edit, c.shown) << c.typed;
    EXPECT_EQ(prompts.Texts(), c.messages) << c.typed;
    EXPECT_DOUBLE_EQ(m.view.origin[kAxisY1], c.origin) << c.typed;
  }
}

// The same relation backwards: an origin of -3 at 2 per division gives 3 - 8 = -5. The far origin
// gives an offset beyond the limit, which is held at 32767 without a message.
TEST(OsciDisplay, PanningShowsTheOffset) {
  OsciRig rig({});
  rig.model.view.perDivision[kAxisY2] = 2.0;
  rig.model.view.origin[kAxisY2] = -3.0;
  rig.model.OriginChanged(1);
  EXPECT_EQ(rig.model.setup.offsetText[1], "-5.00");
  rig.model.view.origin[kAxisY2] = -1e6;
  rig.model.OriginChanged(1);
  EXPECT_EQ(rig.model.setup.offsetText[1], "32767.00");
}

TEST(OsciDisplay, InfoLineAndPrintDescription) {
  OsciRig rig({MemoryWord("Speed", 0x1000, 0.5, "mm/s"), MemoryWord("Raw", 0x1002)});
  TOsciModel& m = rig.model;
  m.SelectVariable(TOsciModel::kSelChanA, 0);
  m.SelectVariable(TOsciModel::kSelLevel, 0);
  m.setup.levelText = "12";
  m.setup.levelEdge = 2;
  m.DecideActiveChannels();
  // Manual applies only while the setup is written. The texts below speak of the level trigger, so
  // they follow the mode set now and not the one in force at the write.
  m.setup.trigMode = TTrigMode::Manual;
  m.WriteAcquisitionSetup();
  m.SetTrigMode(TTrigMode::Level);
  TOsciModel::TInfoText info = m.InfoText();
  EXPECT_EQ(TextOf(info.line1), "Ch-A: Speed [mm/s]");
  EXPECT_EQ(TextOf(info.line2), "Time: 1.00 ms/div  Trig: On Level Up&Down 12 [mm/s]");
  EXPECT_EQ(info.captionY1, "Speed [mm/s]");
  EXPECT_EQ(info.scaleLabel[0], "[mm/s/div]");
  EXPECT_EQ(info.levelUnitLabel, "[mm/s]");
  m.SelectVariable(TOsciModel::kSelChanB, 1);
  m.setup.trigMode = TTrigMode::Curve;
  m.setup.curveDrive = 2;
  m.setup.curveText = "5";
  m.SetAcqMode(TAcqMode::Pretriggered);
  info = m.InfoText();
  EXPECT_EQ(TextOf(info.line1), "Ch-A: Speed [mm/s]Ch-B: Raw");
  // Channel A's entry takes two parts, so the third is where B's entry begins.
  EXPECT_TRUE(info.line1[2].startsEntryB);
  // Raw has no unit, so its scale is labelled with a plain 1.
  EXPECT_EQ(info.scaleLabel[1], "[1/div]");
  // Drives count from 0 and are shown as letters, so 2 is Drive C.
  EXPECT_EQ(TextOf(info.line2), "Time: 1.00 ms/div  Trig: On Curve 5 of Drive C  Pretrig:10%");
  EXPECT_EQ(m.PrintLines(),
            (std::vector<std::string>{"Channel A:      Speed", "Channel B:      Raw",
                                      "Sample rate:    400 us",
                                      "Acquire mode:   Pretriggered (Pretrigger 10%)",
                                      "Trigger mode:   Trig on curve (Curve 5, Drive C)"}));
  m.SelectVariable(TOsciModel::kSelChanB, 2);
  m.SetTrigMode(TTrigMode::Level);
  m.SetAcqMode(TAcqMode::Delayed);
  const std::vector<std::string> lines = m.PrintLines();
  // A channel without a variable leaves an empty line, so the lines after it keep their places.
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[3], "Acquire mode:   Delayed (Delay 400us)");
  EXPECT_EQ(lines[4], "Trigger mode:   Trig on level (Speed, 12 mm/s, Up&Down)");
}

// With a manual trigger, the pretriggered acquisition waits until the shot is clicked, and the
// button is enabled only while it may be used.
TEST(OsciDisplay, ManualPretriggeredWaitsForTheShot) {
  OsciRig rig({MemoryWord("Sine", 0x1000, 1.0, "", "SI")}, 0x0005, 0x000A,
              std::make_unique<RecorderLink>());
  RecorderLink& sim = static_cast<RecorderLink&>(rig.controller.link);
  sim.controller.SetSignal(0x1000, Sine());
  TOsciModel& m = rig.model;
  m.SelectVariable(TOsciModel::kSelChanA, 0);
  m.SetTrigMode(TTrigMode::Manual);
  m.SetAcqMode(TAcqMode::Pretriggered);
  std::vector<std::string> labels;
  int shotWrites = 0;
  int polls = 0;
  sim.hook = [&](std::uint32_t address) {
    if (address != 0xE3BC) return;
    // The label is noted before the click below, so it shows the state in which the poll was made.
    labels.push_back(m.controls.infoLabel);
    if (++polls == 3) {
      EXPECT_TRUE(m.controls.shotEnabled);
      m.ShotClicked();
      EXPECT_FALSE(m.controls.shotEnabled);
    }
  };
  forms::ScriptedPrompts prompts;
  m.StartAbortClicked();
  // Counts the writes of 1 to the word that fires the shot; at least one must have been made for
  // the click.
  for (const auto& [address, value] : sim.Writes()) shotWrites += address == 0xE3C8 && value == 1;
  ASSERT_GE(labels.size(), 3u);
  EXPECT_EQ(labels[1], "Waiting for shot");
  EXPECT_GE(shotWrites, 1);
  EXPECT_TRUE(m.dataValid);
  EXPECT_EQ(m.ChannelA().SampleCount(), 256);
}

}  // namespace
}  // namespace dalu::tools::test
