/*
 * Tests a channel and the view without the model around them. A channel is given its addresses,
 * reads its ring from the controller's memory, turns raw words into values and hands them out as
 * points; it can also be saved to text and loaded again. SetAddresses has to come before
 * ReadSamples, and SetFirstHandler sets the position from which GetValueHandler delivers. The view
 * tests work out axis ranges and zoom steps from plain numbers.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/rtl/program_dir.h"
#include "platform/rtl/text_file.h"
#include "tests/tools/osci_fixture.h"
#include "tools/osci/osci_view.h"

namespace dalu::tools::test {
namespace {

constexpr std::uint32_t kLength = 0xE3CE, kFirst = 0xE3D6, kModeA = 0xE300, kStartA = 0xE304;

constexpr TChannelAddresses kAddressesA{0xFD80, kLength, kFirst, kModeA, kStartA};

// Lays out a ring whose words hold their own index, so a sample's value tells where it was read.
// Length and first are byte offsets: the word at offset 500 holds 250.
void PutRing(parameters::test::FakeDeviceLink& link, std::uint32_t length, std::uint32_t first,
             std::uint32_t start) {
  link.Put(kModeA, 1);
  link.Put(kLength, length);
  link.Put(kFirst, first);
  link.Put(kStartA, start);
  for (std::uint32_t offset = 0; offset < length; offset += 2) link.Put(start + offset, offset / 2);
}

// Five setup words are read before the samples. The oldest sample lies at 0x8000 + 500 = 0x81F4;
// six words later the offset reaches 512 and reading wraps to 0x8000. Sample 0 is thus 250 and
// sample 6 is 0.
TEST(OsciChannel, ReadsTheRingOldestFirst) {
  OsciController controller;
  PutRing(controller.link, 512, 500, 0x8000);
  TChannel channel;
  channel.SetAddresses(kAddressesA);
  controller.link.ClearLog();
  ASSERT_TRUE(channel.ReadSamples(controller.services));
  const std::vector<std::uint32_t> reads = controller.link.ReadAddresses();
  ASSERT_EQ(reads.size(), 5u + 256u);
  EXPECT_EQ(std::vector<std::uint32_t>(reads.begin() + 5, reads.begin() + 10),
            (std::vector<std::uint32_t>{0x81F4, 0x81F6, 0x81F8, 0x81FA, 0x81FC}));
  EXPECT_EQ(reads[5 + 6], 0x8000u);
  EXPECT_EQ(channel.SampleCount(), 256);
  EXPECT_EQ(channel.Sample(0), 250);
  EXPECT_EQ(channel.Sample(6), 0);
}

TEST(OsciChannel, OddAndEmptyRings) {
  struct Case {
    std::uint32_t length;
    int samples;
  };
  for (const Case& c : {Case{7, 3}, Case{1, 0}, Case{0, 0}, Case{65534, 32767}}) {
    OsciController controller;
    // The start is high because a ring of 65534 bytes at 0x8000 would run over the setup words
    // around 0xE300.
    PutRing(controller.link, c.length, 0, 0x100000);
    TChannel channel;
    channel.SetAddresses(kAddressesA);
    ASSERT_TRUE(channel.ReadSamples(controller.services)) << c.length;
    EXPECT_EQ(channel.SampleCount(), c.samples) << c.length;
    double maximum = 7, minimum = 7;
    // For an empty channel MinMax returns false and leaves both arguments as they were, which the
    // 7s show.
    EXPECT_EQ(channel.MinMax(maximum, minimum), c.samples > 0);
    if (c.samples == 0) {
      EXPECT_EQ(maximum, 7);
      double x = 0, y = 0;
      bool valid = true;
      channel.SetFirstHandler(0);
      channel.GetValueHandler(x, y, valid);
      EXPECT_FALSE(valid);
    } else {
      EXPECT_EQ(maximum, c.samples - 1);
    }
  }
}

// A mode word of 0 makes ReadSamples return false without touching the channel. The 256 samples a
// new channel starts with stay, as does the 99 put in by hand.
TEST(OsciChannel, SkippedReadKeepsTheSamples) {
  for (bool stopped : {false, true}) {
    OsciController controller;
    PutRing(controller.link, 16, 0, 0x8000);
    controller.link.Put(kModeA, 0);
    controller.link.SetProgramRunning(!stopped);
    TChannel channel;
    channel.SetAddresses(kAddressesA);
    channel.SetSample(3, 99);
    EXPECT_FALSE(channel.ReadSamples(controller.services));
    EXPECT_EQ(channel.SampleCount(), 256);
    EXPECT_EQ(channel.Sample(3), 99);
  }
}

// SI reads the word as signed, so 0xFFFF is -1 and gives -0.5; UI and an empty type read it as
// unsigned. For the bit types the result is 1 or 0 by the mask, and the scale is ignored: 6 & 4 is
// set, 3 & 4 is not.
TEST(OsciChannel, RawToValue) {
  struct Case {
    std::string type;
    double scale;
    std::uint32_t mask;
    std::int32_t raw;
    double value;
  };
  const Case cases[] = {
      {"SI", 0.5, 0, 0xFFFF, -0.5},    {"UI", 0.5, 0, 0xFFFF, 32767.5},
      {"", 2.0, 0, 0x8000, 65536.0},   {"TBIT", 0.5, 4, 0x0006, 1.0},
      {"TBIT", 0.5, 4, 0x0003, 0.0},   {"BIT", 9.0, 1, 0x0001, 1.0},
      {"SI", 1.0, 0, 0x7FFF, 32767.0},
  };
  for (const Case& c : cases) {
    TChannel channel;
    channel.type = c.type;
    channel.scale = c.scale;
    channel.bitMask = c.mask;
    EXPECT_EQ(channel.ValueOf(c.raw), c.value) << c.type << " " << c.raw;
  }
}

// The samples run from -10 to -10 + 255 * 0.5 = 117.5, and positions outside are pulled to the
// nearer end. Between samples, halves go to the even index: -8.75 is index 2.5 and becomes 2
// (-9.0), while -8.25 is 3.5 and becomes 4 (-8.0).
TEST(OsciChannel, DrawingStartsInsideTheSamples) {
  TChannel channel;
  channel.timeStep = 0.5;
  channel.timeOffset = -10.0;
  struct Case {
    double x;
    double first;
  };
  for (const Case& c :
       {Case{-50.0, -10.0}, Case{1e9, 117.5}, Case{-8.75, -9.0}, Case{-8.25, -8.0}}) {
    channel.SetFirstHandler(c.x);
    double x = 0, y = 0;
    bool valid = false;
    channel.GetValueHandler(x, y, valid);
    EXPECT_TRUE(valid);
    EXPECT_DOUBLE_EQ(x, c.first) << c.x;
  }
  // With abort set no point is valid, although position 0 lies well inside the samples.
  channel.abort = true;
  double x = 0, y = 0;
  bool valid = true;
  channel.SetFirstHandler(0);
  channel.GetValueHandler(x, y, valid);
  EXPECT_FALSE(valid);
}

// Saving multiplies the times by the given factor, so 0.0004 becomes 0.4 and -0.01 becomes -10.
// Loading doesn't divide them again: the loaded channel keeps the file's units.
TEST(OsciChannel, BlockRoundTripHolds256Samples) {
  TChannel channel;
  channel.scale = 0.4;
  channel.type = "TBIT";
  channel.label = "lab";
  channel.bitMask = 0x8000;
  channel.timeStep = 0.0004;
  channel.timeOffset = -0.01;
  for (int i = 0; i < 256; ++i) channel.SetSample(i, i * 3 - 100);
  const auto path = rtl::ProgramDir() / "block.txt";
  {
    rtl::TextFileWriter file(path);
    channel.SaveToText(file, 1000.0);
    file.Close();
  }
  std::ifstream text(path);
  std::string lines[6];
  for (std::string& line : lines) std::getline(text, line);
  // The lines end in CR LF and getline removes only the LF, so the CR is still there.
  EXPECT_EQ(lines[0], "0.4\r");
  EXPECT_EQ(lines[4], "0.4\r");
  EXPECT_EQ(lines[5], "-10\r");
  TChannel loaded;
  // Starts from a wrong count to show that loading brings back 256 samples.
  loaded.SetSampleCount(3);
  rtl::TextFileReader file(path);
  loaded.LoadFromText(file);
  EXPECT_EQ(loaded.SampleCount(), 256);
  EXPECT_EQ(loaded.type, "TBIT");
  EXPECT_EQ(loaded.label, "lab");
  EXPECT_EQ(loaded.bitMask, 0x8000u);
  EXPECT_EQ(loaded.timeStep, 0.4);
  EXPECT_EQ(loaded.timeOffset, -10.0);
  EXPECT_EQ(loaded.Sample(255), 255 * 3 - 100);
}

// The range is widened by a tenth and spread over 8 divisions, with a twentieth of it below the
// minimum: 1000 gives 137.5, rounded up to 138, and -50. Ranges of up to 8 stay unrounded, as 4
// gives 0.55, with 0.01 as the lower limit. Flat data is put in the middle, four divisions above
// the origin: 5 - 4 * 1 = 1.
TEST(OsciView, ComputeRange) {
  struct Case {
    double maximum, minimum;
    double perDivision, origin;
  };
  const Case cases[] = {
      {1000, 0, 138, -50},      // range above the divisions
      {5, 5, 1, 1},             // flat at 5
      {0.5, 0.5, 0.5, -1.5},    // flat below 1
      {-0.5, -0.5, 0.5, -2.5},  // flat in (-1, 0): the magnitude per division
      {0, 0, 1, -4},            // flat at 0
      {4, 0, 0.55, -0.2},       // range within the divisions
      {0.001, 0, 0.01, -0.00005},
      {17, 8, 2, 7},     // Trunc(7.55) = 7 stays below the minimum
      {0, -10, 2, -11},  // Trunc(-10.5) = -10 is not below it
  };
  for (const Case& c : cases) {
    const TAxisFit fit = ComputeRange(c.maximum, c.minimum, 8);
    EXPECT_DOUBLE_EQ(fit.perDivision, c.perDivision) << c.maximum << " " << c.minimum;
    EXPECT_DOUBLE_EQ(fit.origin, c.origin) << c.maximum << " " << c.minimum;
  }
}

// From -8 at 2 per division the 8 divisions span 16 around 0; halved, they span 8 and start at -4.
TEST(OsciView, ZoomKeepsTheCentreAndStopsAtTheLimits) {
  TOsciView view;
  view.perDivision[kAxisY1] = 2.0;
  view.origin[kAxisY1] = -8.0;
  ASSERT_TRUE(view.ZoomIn());
  EXPECT_EQ(view.perDivision[kAxisY1], 1.0);
  EXPECT_EQ(view.origin[kAxisY1], -4.0);
  ASSERT_TRUE(view.ZoomOut());
  EXPECT_EQ(view.origin[kAxisY1], -8.0);
  // Halving 0.015 would fall below 0.01 per division. The refusal of one axis holds for both, so
  // Y1 must stay at 2.0.
  view.perDivision[kAxisY2] = 0.015;
  EXPECT_FALSE(view.ZoomIn());
  EXPECT_EQ(view.perDivision[kAxisY1], 2.0);
  view.perDivision[kAxisY2] = 4000.0;  // 8 divisions: a span of 32000
  EXPECT_TRUE(view.ZoomOut());
  EXPECT_FALSE(view.ZoomOut());
  EXPECT_EQ(FixedText(-4.0, 7), "-4.00");
}

}  // namespace
}  // namespace dalu::tools::test
