// The control panel over the device services of a fake controller whose
// flash is the 256 KiB bottom-boot chip: sector 0 protected.

#include "tools/dev_user.h"
#include "tools/tool_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "devicelink/flash_info.h"
#include "parameters/device_services.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/rtl/exception.h"
#include "shell/load_view_box.h"
#include "shell/window_registry.h"
#include "tests/parameters/fake_device_link.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "tests/tools/hex_file.h"
#include "tests/tools/mdi_host.h"

namespace dalu::tools {
namespace {

using Access = parameters::test::FakeDeviceLink::Access;
using Kind = Access::Kind;

// First and last address of each sector, in order and without gaps: 16, 8, 8 and 32 KiB, then
// three of 64 KiB, together 0x40000 bytes.
constexpr std::pair<std::uint32_t, std::uint32_t> kSectors[] = {
    {0x00000, 0x03FFF}, {0x04000, 0x05FFF}, {0x06000, 0x07FFF}, {0x08000, 0x0FFFF},
    {0x10000, 0x1FFFF}, {0x20000, 0x2FFFF}, {0x30000, 0x3FFFF}};

// A controller with a flash chip, and a hook that runs inside a command.
class FlashLink : public parameters::test::FakeDeviceLink {
public:
  // Lays the chip's data over whatever the base class has filled in. Only sector 0 gets the 1 that
  // marks it as protected.
  std::uint8_t GetFlashInfo(std::uint8_t node, devicelink::TFlashInfo& info) override {
    FakeDeviceLink::GetFlashInfo(node, info);
    info.Name = "AM29F200B";
    info.SectorCount = 7;
    info.ChipSize = 0x40000;
    for (std::size_t i = 0; i < 7; ++i)
      info.Sectors[i] = {kSectors[i].first, kSectors[i].second, static_cast<std::uint8_t>(i == 0), 0};
    return 0;
  }
  // The start is logged before the hook runs, and the panel is still inside its command then. A
  // test can look at the busy state from the hook or throw out of it.
  void StartProgram(std::uint8_t node, std::uint32_t start) override {
    FakeDeviceLink::StartProgram(node, start);
    if (duringCommand) duringCommand();
  }
  // Start addresses in the order in which the erase commands came, so that a test checks the
  // sequence as well as the choice of sectors.
  std::vector<std::uint32_t> Erased() const {
    std::vector<std::uint32_t> erased;
    for (const Access& access : Log())
      if (access.kind == Kind::Erase) erased.push_back(access.address);
    return erased;
  }
  // True once a program load has reached the link since the log was last cleared.
  bool Loaded() const {
    for (const Access& access : Log())
      if (access.kind == Kind::LoadProgram) return true;
    return false;
  }

  // Empty unless a test sets it; StartProgram then only logs.
  std::function<void()> duringCommand;
};

// Puts the panel into an MDI area, with its services on a FlashLink and its message boxes and file
// dialogs answered by script.
class DevUserTest : public ::testing::Test {
protected:
  DevUserTest() {
    services.SetPortOpen(1);
    panel = host.Create<TMdiDevUser>(services);
    SetLoadViewBox(&loadView);
  }
  // The registered box is global and points to a member, so it is taken back here, before the
  // members are destroyed.
  ~DevUserTest() override { SetLoadViewBox(nullptr); }

  std::string Status() const { return loadView.Memo1().toPlainText().toStdString(); }

  // The order of these members matters: services takes the link, and area, closed and loadView
  // take parts of host, so each must come after what it uses.
  forms::ScriptedPrompts prompts;
  FlashLink link;
  parameters::TDeviceServices services{link};
  test::MdiHost host{{600, 300}};
  QMdiArea& area = host.area;
  std::vector<std::string>& closed = host.closed;
  shell::TLoadViewBox loadView{&area};
  // Does not own the panel; it becomes null when the panel is deleted.
  QPointer<TMdiDevUser> panel;
};

// Four buttons of 64 pixels take 256, and the rest of the width is shared by five gaps. At the
// first width of 268 a gap is 12 / 5 = 2, which puts the buttons at 2, 68, 134 and 200.
TEST_F(DevUserTest, ButtonsSpreadOverTheWindowAndFollowALongCaption) {
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->size(), QSize(268, 34));
  const auto lefts = [this] {
    return std::vector<int>{panel->StartSpBtn().x(), panel->StopSpBtn().x(), panel->LoadSpBtn().x(),
                            panel->ResetSpBtn().x()};
  };
  EXPECT_EQ(lefts(), (std::vector<int>{2, 68, 134, 200}));
  EXPECT_EQ(panel->StartSpBtn().text().toStdString(), "&Start");
  EXPECT_EQ(panel->StopSpBtn().toolTip().toStdString(), "Stop Program");
  EXPECT_EQ(panel->LoadSpBtn().toolTip().toStdString(), "Download");
  EXPECT_EQ(panel->ResetSpBtn().text().toStdString(), "&Reset");

  const QString caption = "Control Panel: Z100-KX/1 with a rather long product name on COM1";
  panel->setWindowTitle(caption);
  // The window is expected to be as wide as the caption's text plus 70 pixels. The ASSERT below
  // makes sure that this exceeds 268, as otherwise no widening would be tested.
  const int width = QFontMetrics(panel->font()).horizontalAdvance(caption) + 70;
  ASSERT_GT(width, 268);
  EXPECT_EQ(panel->width(), width);
  // Integer division: a width of 500 would give a gap of 244 / 5 = 48 and buttons at 48, 160, 272
  // and 384.
  const int gap = (width - 256) / 5;
  EXPECT_EQ(lefts(), (std::vector<int>{gap, 2 * gap + 64, 3 * gap + 128, 4 * gap + 192}));
  panel->setWindowTitle("Control Panel: Z100-KX/1 on COM1");
  QApplication::processEvents();
  dalu::test::SaveScreenshot(*panel->parentWidget(), "control_panel");
}

// A click returns only when its command has ended, so both commands are in the log and the buttons
// are enabled again straight away.
TEST_F(DevUserTest, StartsAtTheProgramAddressAndStops) {
  panel->StartSpBtn().click();
  panel->StopSpBtn().click();
  EXPECT_EQ(link.Log(), (std::vector<Access>{{Kind::Start, 1, 0x010300, 0}, {Kind::Stop, 1, 0, 0}}));
  EXPECT_TRUE(panel->StartSpBtn().isEnabled());
  EXPECT_TRUE(panel->StopSpBtn().isEnabled());
  EXPECT_FALSE(panel->Busy());
}

TEST_F(DevUserTest, ResetOnlyOnYes) {
  // The answer must be queued before the click, because the box is asked for inside it. Both
  // clicks ask, but only the one answered with Yes reaches the link.
  prompts.Answer(forms::Button::No);
  panel->ResetSpBtn().click();
  EXPECT_TRUE(link.Log().empty());
  prompts.Answer(forms::Button::Yes);
  panel->ResetSpBtn().click();
  EXPECT_EQ(link.Log(), (std::vector<Access>{{Kind::Reset, 1, 0, 0}}));
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Reset device?", "Reset device?"}));
  EXPECT_EQ(prompts.Boxes()[0].buttons, (std::vector<forms::Button>{forms::Button::Yes, forms::Button::No}));
}

TEST_F(DevUserTest, KeysInEitherCaseClickTheirButtons) {
  // nullopt plays a file dialog that the user cancels.
  prompts.AnswerFile(std::nullopt);
  QTest::keyClick(panel.data(), Qt::Key_L, Qt::NoModifier);  // "l"
  ASSERT_EQ(prompts.FileDialogs().size(), 1u);
  EXPECT_EQ(prompts.FileDialogs()[0].filter, "Load_File(*.h86)|*.h86");
  EXPECT_TRUE(link.Log().empty()) << "a cancelled dialog loads nothing";
  QTest::keyClick(panel.data(), Qt::Key_S, Qt::ShiftModifier);  // "S"
  QTest::keyClick(panel.data(), Qt::Key_T, Qt::NoModifier);
  EXPECT_EQ(link.Log(), (std::vector<Access>{{Kind::Start, 1, 0x010300, 0}, {Kind::Stop, 1, 0, 0}}));
}

TEST_F(DevUserTest, ClosingDuringACommandIsRefusedWithABeep) {
  // Starts as true, so that a hook that never ran would fail the check below.
  bool closedInside = true;
  // Runs inside StartProgram, so the close and the second click arrive in the middle of a command.
  link.duringCommand = [&] {
    EXPECT_TRUE(panel->Busy());
    EXPECT_FALSE(panel->StartSpBtn().isEnabled());
    closedInside = panel->parentWidget()->close();
    panel->LoadSpBtn().click();  // another command does nothing meanwhile
  };
  panel->StartSpBtn().click();
  EXPECT_FALSE(closedInside);
  EXPECT_EQ(prompts.Beeps(), std::vector<forms::BeepKind>{forms::BeepKind::Default});
  EXPECT_TRUE(prompts.FileDialogs().empty());
  EXPECT_TRUE(closed.empty());
  // With the command over, the same close succeeds, and only now is the window reported as closed.
  link.duringCommand = nullptr;
  EXPECT_TRUE(panel->parentWidget()->close());
  EXPECT_EQ(closed, std::vector<std::string>{"TMdiDevUser"});
}

// The exception travels from the link through the click. The panel has to turn it into an error
// box and still leave the busy state, or its buttons would stay disabled.
TEST_F(DevUserTest, AFailureIsShownAndTheButtonComesBack) {
  link.duringCommand = [] { throw rtl::Exception("Device timeout"); };
  prompts.Answer(forms::Button::Ok);
  panel->StartSpBtn().click();
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"error beep", "Error: Device timeout [OK]"}));
  EXPECT_TRUE(panel->StartSpBtn().isEnabled());
  EXPECT_FALSE(panel->Busy());
}

// Each case writes a file from runs of an address and a size, loads it through the panel and
// compares the erased sectors, named by their start addresses on the chip.
TEST_F(DevUserTest, LoadErasesExactlyTheTouchedSectorsInOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint32_t, int>> runs;
    std::vector<std::uint32_t> erased;
    bool loaded;
  };
  // Addresses fold by the chip size of 0x40000: 0x84000 and 0x1C4000 both become 0x4000, in sector
  // 1. The 16 bytes from 0x85FF0 end at 0x5FFF, the last address of that sector, so one erase is
  // enough. 0x90000 comes before 0x86000 in its file, yet 0x6000 is erased before 0x10000. 0x80010
  // folds to 0x10 in the protected sector, which refuses the whole file, so not even sector 1 is
  // erased.
  const Case cases[] = {
      {"one sector", {{0x84000, 16}, {0x85FF0, 16}}, {0x4000}, true},
      {"two, in sector order", {{0x90000, 4}, {0x86000, 4}}, {0x6000, 0x10000}, true},
      {"folded by the chip size", {{0x1C4000, 2}}, {0x4000}, true},
      {"protected sector", {{0x84000, 4}, {0x80010, 4}}, {}, false},
  };
  prompts.Answer(forms::Button::Ok);  // the protected sector's message
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one link, so the commands of the case before must not count here.
    link.ClearLog();
    const std::string file = test::WriteHexFile("prog.h86", c.runs);
    prompts.AnswerFile(file);
    panel->LoadSpBtn().click();
    EXPECT_EQ(link.Erased(), c.erased);
    EXPECT_EQ(link.Loaded(), c.loaded);
    if (c.loaded) {
      EXPECT_EQ(link.LastFileName(), file);
    }
    // Holds for a refused file as well: the area is usable again and the status box is hidden.
    EXPECT_TRUE(area.isEnabled());
    EXPECT_FALSE(loadView.isVisible());
  }
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Address in protected sector, this file can not be loaded"});
}

TEST_F(DevUserTest, TheStatusWindowShowsTheScanAndTheErasing) {
  const std::string file = test::WriteHexFile("big.h86", {{0x84000, 2500}});
  prompts.AnswerFile(file);
  panel->LoadSpBtn().click();
  // The text stays in the status box after the load, so it can be read once the click has
  // returned. 2500 bytes from 0x4000 end at 0x49C3, still in sector 1, hence a single line about
  // erasing.
  EXPECT_EQ(Status(), "Scanning big.h86 . .\nErasing sector at address 004000");
  EXPECT_EQ(link.Log().front().kind, Kind::Stop) << "the program is stopped first";
}

TEST_F(DevUserTest, AFileThatIsMissingOrDamagedErasesNothing) {
  prompts.AnswerFile((dalu::test::ProgramDir() / "none.h86").string());
  prompts.Answer(forms::Button::Ok);
  panel->LoadSpBtn().click();
  EXPECT_EQ(prompts.Events().back(), "Warning: File does not exist! [OK]");
  // Not even a Stop is logged, so the file must be looked for before the running program is
  // touched.
  EXPECT_TRUE(link.Log().empty());

  // Both runs lie in sectors that may be erased, so only the damage can stop this load. It has to
  // be found before the first erase, or the chip would be left half empty.
  prompts.AnswerFile(test::WriteHexFile("damaged.h86", {{0x84000, 16}, {0x90000, 16}}, true));
  prompts.Answer(forms::Button::Ok);
  panel->LoadSpBtn().click();
  EXPECT_TRUE(link.Erased().empty());
  EXPECT_FALSE(link.Loaded());
  EXPECT_EQ(prompts.Events().back(), "Error: User's file problem [OK]");
  EXPECT_TRUE(area.isEnabled());
  EXPECT_FALSE(loadView.isVisible());
}

// Both windows are created from their names alone, and the services reach them through the params.
TEST(ToolWindows, TheCommandBarFindsThemByClassName) {
  RegisterToolWindows();
  parameters::test::FakeDeviceLink link;
  parameters::TDeviceServices services(link);
  shell::TMdiChildParams params;
  params.Services = &services;
  for (const char* name : {"TMdiDevUser", "TMdiErrorForm"}) {
    ASSERT_TRUE(shell::TWindowRegistry::Global().Has(name)) << name;
    std::string created;
    // Set anew for each name, as the params outlive the string that the callback refers to.
    params.OnCreated = [&](const std::string& className, shell::TAbstractMdiChild*) { created = className; };
    QPointer<shell::TAbstractMdiChild> window = shell::TWindowRegistry::Global().Create(name, nullptr, params);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ClassName(), name);
    EXPECT_EQ(created, name);
    // The QPointer does not own the window, so the test deletes it.
    delete window.data();
  }
}

}  // namespace
}  // namespace dalu::tools
