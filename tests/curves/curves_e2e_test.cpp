// The curve transfer as the program does it: a simulated controller behind
// the real daluserv, reached through the program's device interface. A
// download leaves the section's words in the simulated flash; an upload,
// also through the curve inspector window, gives the same items back.

#include <gtest/gtest.h>

#include <QListWidget>

#include "curves/curve_form.h"
#include "curves/curve_section.h"
#include "curves/curves.h"
#include "curves/drive_types.h"
#include "devicelink/device_interface.h"
#include "devicelink/hex_digits.h"
#include "parameters/device_interface_link.h"
#include "parameters/device_services.h"
#include "platform/rtl/numbers.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/program_start.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

namespace dalu::curves {
namespace {

// The section's flash address is base plus offset. The window test passes the same base to
// SetFlashBase, so the two literals must stay equal or the window would read elsewhere.
constexpr std::uint32_t kSection = 0x80000 + CurveSectionOffset;

// Puts one simulated controller on COM1 and opens the program's device interface to it. Word reads
// the flash through the simulator's own control channel, so an error shared by download and upload
// would still show up.
class CurvesEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.Start({"--controllers", "1", "--comports", test::ProgramDir().string()}));
    // Must be written before the device interface is built, since its setup takes this file's path
    // and the file names the port to use.
    test::WriteFile("CORDALU.INI", "[Devices]\r\nDevice1=COM1\r\n");
    devicelink::DeviceInterface = std::make_unique<devicelink::TDeviceInterface>(
        devicelink::TDeviceInterface::Setup{test::ProgramDir() / "CORDALU.INI", {}, &dialogs_});
    ASSERT_TRUE(test::OpenAsTheProgramDoes(*devicelink::DeviceInterface));
    services_.SetPortOpen(1);
  }
  // DeviceInterface is global and holds a pointer to dialogs_. Resetting it here ends it before
  // the fixture's members, the simulator among them, are destroyed.
  void TearDown() override { devicelink::DeviceInterface.reset(); }

  std::uint16_t Word(std::uint32_t offset) {
    const std::string answer =
        sim_.Control("COM1 read " + devicelink::HexValue(static_cast<std::int32_t>(kSection + offset)));
    // The digits after "ok " are hex, and the "$" makes StrToInt read them so: "ok 1234" gives
    // 0x1234. Any other answer becomes 0xDEAD, which then shows in the failed comparison.
    return answer.starts_with("ok ") ? static_cast<std::uint16_t>(rtl::StrToInt("$" + answer.substr(3))) : 0xDEAD;
  }

  // Three curves and a table in the download list.
  void FillDownloadList(TCurves& curves) {
    const struct {
      const char* name;
      int points;
      std::int32_t step;
      int motor;
    } kCurves[] = {{"Lift", 100, 3, MotorCorvak}, {"Press", 40, -5, MotorStepper}, {"Return", 60, 7, MotorCorvak}};
    for (const auto& c : kCurves) {
      auto curve = TCurves::NewCurve();
      curve->ClearPoints();
      // The last points are 99 * 3 = 297, 39 * -5 = -195 and 59 * 7 = 413; the flash checks rely
      // on the first two.
      for (int i = 0; i < c.points; ++i) curve->AppendPoint(i * c.step);
      curve->SetName(c.name);
      curve->SetMotorType(c.motor);
      curve->SetTime(500);
      curves.AddToCurveList(std::move(curve));
    }
    auto table = TCurves::NewTable();
    table->SetName("Cycle");
    table->Headers().SetPort(0, 1);
    table->Headers().SetDriveType(0, MotorCorvak);
    TMultiCell cell;
    cell.Command = 3;
    cell.Value1 = 2;
    table->SetCell(0, 1, cell);
    curves.AddToCurveList(std::move(table));
    // Each move takes the head of the shrinking curve list and appends it to the download list, so
    // source index 0 stays right and the order Lift, Press, Return, Cycle is kept.
    for (int i = 0; i < 4; ++i) curves.MoveToDownload(0, i);
  }

  sim::DalusimProcess sim_;
  test::RecordingDialogs dialogs_;
  parameters::DeviceInterfaceLink link_;
  parameters::TDeviceServices services_{link_};
};

TEST_F(CurvesEndToEnd, ADownloadLeavesTheSectionInFlashAndAnUploadGivesItBack) {
  TCurves curves;
  FillDownloadList(curves);
  const int tableWords = curves.DownloadList()[3]->GetCount();
  ASSERT_TRUE(curves.DownloadToController(services_, kSection));

  // Header, four entries with their data offsets, end mark, then the data.
  EXPECT_EQ(Word(0), 0x1234);
  EXPECT_EQ(Word(2), 0xCCCC);
  // Header, four entries and end mark take 32 bytes each, 192 in all. A point takes two bytes, so
  // the data start at 192, 392, 472 and 592.
  const std::uint16_t first = 32 * 4 + 64;
  const std::vector<std::uint16_t> offsets{first, static_cast<std::uint16_t>(first + 200),
                                           static_cast<std::uint16_t>(first + 280),
                                           static_cast<std::uint16_t>(first + 400)};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(Word(32 * (k + 1)), offsets[k]) << "entry " << k + 1;
  // Entry k starts at byte 32 * k; its word at byte 2 is the item's count, and for a curve the
  // word at byte 8 is the motor type.
  EXPECT_EQ(Word(32 * 1 + 2), 100);
  EXPECT_EQ(Word(32 * 2 + 8), MotorStepper);
  EXPECT_EQ(Word(32 * 4 + 2), tableWords);
  EXPECT_EQ(Word(32 * 4 + 8), 16 + 2);
  EXPECT_EQ(Word(32 * 5), 0x4321);
  EXPECT_EQ(Word(offsets[0] + 2 * 99), 297);
  // Points are stored as 16-bit two's complement, so -195 reads back as 65341.
  EXPECT_EQ(Word(offsets[1] + 2 * 39), static_cast<std::uint16_t>(-195));
  EXPECT_EQ(Word(offsets[3]), 7);  // the table's key count

  TCurves uploaded;
  uploaded.UploadFromController(services_, kSection);
  ASSERT_EQ(uploaded.CurveCount(), 4);
  for (int i = 0; i < 3; ++i) {
    // The unchecked casts rely on FillDownloadList's order: three curves, then the table.
    const auto& sent = static_cast<const TCurve&>(*curves.DownloadList()[i]);
    const auto& back = static_cast<const TCurve&>(*uploaded.CurveList()[i]);
    EXPECT_EQ(back.GetName(), sent.GetName());
    EXPECT_EQ(back.GetMotorType(), sent.GetMotorType());
    ASSERT_EQ(back.GetCount(), sent.GetCount());
    for (int p = 0; p < back.GetCount(); ++p) EXPECT_EQ(back.GetPoint(p), sent.GetPoint(p));
    // The uploaded Time is held against the sent PlayTime, not against the 500 given to SetTime.
    EXPECT_DOUBLE_EQ(back.Time(), sent.PlayTime());
  }
  const auto& table = static_cast<const TMulti&>(*uploaded.CurveList()[3]);
  EXPECT_EQ(table.GetName(), "Cycle");
  EXPECT_EQ(table.GetCell(0, 1).Command, 3);
  EXPECT_EQ(table.GetCell(0, 1).Value1, 2);
}

TEST_F(CurvesEndToEnd, TheCurveInspectorUploadsTheSection) {
  TCurves curves;
  FillDownloadList(curves);
  ASSERT_TRUE(curves.DownloadToController(services_, kSection));

  TMdiCurveForm::SetFlashBase(0x80000);
  auto* form = new TMdiCurveForm(nullptr, {&services_, nullptr, nullptr});
  form->show();
  // The list is checked right after the click with no event loop turn between, so the upload must
  // be complete when Click returns.
  form->Model().Click(TInspectorButton::Upload);
  EXPECT_EQ(form->CurveBox()->count(), 4);
  EXPECT_EQ(form->Model().RowTexts(TInspectorList::Curves, 1)[1], "Press");
  form->CurveBox()->item(0)->setSelected(true);
  form->CurveBox()->item(2)->setSelected(true);
  test::SaveScreenshot(*form, "curve_inspector_upload");
  form->close();
}

}  // namespace
}  // namespace dalu::curves
