// The inspector's configuration files, consistency check, copy and paste,
// over fixture controllers of the fake link.

#include <gtest/gtest.h>

#include "parameters/configuration_exchange.h"
#include "parameters/parameter.h"
#include "platform/rtl/string_list.h"
#include "tests/support/test_env.h"
#include "tests/tools/inspector_fixture.h"
#include "tools/param_inspect_model.h"

namespace dalu::tools {
namespace {

using forms::Button;
using test::InspectedController;
using test::OpenPath;

// Ignores every request to the view, so the tests see the state of the model alone and need no
// window.
class QuietView : public TParamInspectView {
public:
  void ShowBusy(bool) override {}
  void ShowState() override {}
  void FocusList(int) override {}
  void FocusEdit() override {}
};

// An inspector of one controller, with two lists.
struct Inspector {
  explicit Inspector(InspectedController& controller) : model(&controller.services, baseBusy, view) {
    model.InitInspector("");
    model.SetListCount(3);
  }
  // The view and the busy flag are declared before the model because members are built in this
  // order and the model's constructor is given both.
  QuietView view;
  bool baseBusy = false;
  TParamInspectModel model;
};

std::string InProgramDir(const std::string& name) { return (dalu::test::ProgramDir() / name).string(); }

// Prompts and save dialog are new for each test, so their records start empty and can be checked
// by index. Answers have to be queued before the click that asks for them.
class ExchangeTest : public ::testing::Test {
protected:
  forms::ScriptedPrompts prompts;
  test::ScriptedSaveDlg saveDlg;
};

TEST_F(ExchangeTest, AFullConfigurationComesBackWithoutImportTo) {
  InspectedController controller;
  parameters::ExportConfiguration(controller.services, InProgramDir("full.cfg"), 0, 0, 0);
  const std::uint32_t cycle = controller.Memory(0xC008);
  controller.link.Put(controller.Parameter(0xC008).PrimaryAddress(), cycle + 1);
  controller.link.Put(controller.Parameter(0x8036).PrimaryAddress(), 4321);
  InspectedController fresh;
  // The fresh controller starts with a cycle time one higher than the exported one; without that
  // the check after the import could pass with nothing loaded.
  fresh.link.Put(fresh.Parameter(0xC008).PrimaryAddress(), cycle + 1);
  Inspector inspector(fresh);
  prompts.AnswerFile(InProgramDir("full.cfg"));
  inspector.model.ImportButtonClick();
  EXPECT_EQ(fresh.Memory(0xC008), cycle);
  EXPECT_TRUE(saveDlg.shown.empty());
  EXPECT_EQ(prompts.Events(), std::vector<std::string>{"open: "});
  EXPECT_EQ(prompts.FileDialogs()[0].filter,
            "Drive A parameters (*.dpa) (*.dpa)|*.dpa|Drive B parameters (*.dpb) (*.dpb)|*.dpb|"
            "Drive C parameters (*.dpc) (*.dpc)|*.dpc|Drive D parameters (*.dpd) (*.dpd)|*.dpd|"
            "Motor application (*.kma) (*.kma)|*.kma|System parameters (*.sys) (*.sys)|*.sys");
  EXPECT_EQ(inspector.model.FirstLevel(), 0);
  EXPECT_EQ(inspector.model.Selection(0), 0);
  EXPECT_FALSE(inspector.model.Working());
  EXPECT_FALSE(inspector.baseBusy);
}

TEST_F(ExchangeTest, DriveAOfOneControllerIntoDriveBOfAnother) {
  InspectedController source;
  source.link.Put(source.Parameter(0x8036).PrimaryAddress(), 777);
  Inspector exporter(source);
  saveDlg.Choose(0);
  prompts.AnswerFile(InProgramDir("a.dpa"));
  exporter.model.ExportButtonClick();
  ASSERT_EQ(saveDlg.shown.size(), 1u);
  EXPECT_EQ(saveDlg.shown[0].first, "Export... ");
  EXPECT_EQ(saveDlg.shown[0].second, (std::vector<std::string>{"Drive A", "Drive B", "Drive C", "Drive D",
                                                               "System parameters", "Motor application"}));
  EXPECT_EQ(prompts.FileDialogs()[0].title, "Save");
  EXPECT_EQ(prompts.FileDialogs()[0].filter, "Drive A parameters (*.dpa)(*.dpa)|*.dpa");
  rtl::StringList lines;
  lines.LoadFromFile(InProgramDir("a.dpa"));
  // In hexadecimal the two lines are 0x8000 and 0xFC00. Drive A ids agree with them: 0x8036 &
  // 0xFC00 = 0x8000, while 0x8436 of drive B gives 0x8400.
  EXPECT_EQ(lines[3], "32768");
  EXPECT_EQ(lines[4], "64512");

  InspectedController target;
  Inspector importer(target);
  // The index now counts in the list of import targets, which holds the four drives alone; 1 is
  // drive B.
  saveDlg.Choose(1);
  prompts.AnswerFile(InProgramDir("a.dpa"));
  importer.model.ImportButtonClick();
  EXPECT_EQ(saveDlg.shown[1].first, "Import to ... ");
  EXPECT_EQ(saveDlg.shown[1].second, (std::vector<std::string>{"Drive A", "Drive B", "Drive C", "Drive D"}));
  // The file was made from drive A, so its ids have to be moved by 0x400 on the way in, from
  // 0x8036 to 0x8436. The next check makes sure that drive A itself was left alone.
  EXPECT_EQ(target.Memory(0x8436), 777u);
  EXPECT_NE(target.Memory(0x8036), 777u);
  // No file name stands for a cancelled file dialog. It is still recorded, as the third one after
  // the export and the first import, and shows the directory it would have started in.
  prompts.AnswerFile(std::nullopt);
  importer.model.ImportButtonClick();
  EXPECT_EQ(prompts.FileDialogs()[2].initialDir, dalu::test::ProgramDir().string()) << "the last directory";
}

TEST_F(ExchangeTest, Release03IsConvertedAfterTheQuestion) {
  InspectedController source("100KX03.mem");
  source.link.Put(source.Parameter(0x8036).PrimaryAddress(), 321);
  parameters::ExportConfiguration(source.services, InProgramDir("old.cfg"), 0, 0, 0);
  InspectedController target;
  Inspector importer(target);
  prompts.AnswerFile(InProgramDir("old.cfg"));
  prompts.Answer(Button::Yes);
  prompts.Answer(Button::Ok);
  importer.model.ImportButtonClick();
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{parameters::kConvertQuestion, parameters::kConversionDone}));
  EXPECT_EQ(target.Memory(0x8036), 321u);

  // The first import has already loaded 321, so another value is put in place to tell a cancelled
  // import from a repeated one.
  target.link.Put(target.Parameter(0x8036).PrimaryAddress(), 5);
  prompts.AnswerFile(InProgramDir("old.cfg"));
  prompts.Answer(Button::Cancel);
  importer.model.ImportButtonClick();
  EXPECT_EQ(target.Memory(0x8036), 5u) << "cancelled: nothing loaded";
}

TEST_F(ExchangeTest, ALossfreeImportAsksNothing) {
  InspectedController source("100KX04.mem", {}, 0x0005, 0x000A, 1, "");
  source.link.Put(source.Parameter(0x8036).PrimaryAddress(), 99);
  parameters::ExportConfiguration(source.services, InProgramDir("plain.cfg"), 0, 0, 0);
  InspectedController target;
  Inspector importer(target);
  prompts.AnswerFile(InProgramDir("plain.cfg"));
  importer.model.ImportButtonClick();
  // The text after the check is evaluated only if the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(prompts.Texts().empty()) << prompts.Texts().front();
  EXPECT_EQ(target.Memory(0x8036), 99u);
}

TEST_F(ExchangeTest, FilesThatAreNoConfigurationOfThisFactoryAreRefused) {
  InspectedController controller;
  parameters::ExportConfiguration(controller.services, InProgramDir("good.cfg"), 0, 0, 0);
  const std::string good = dalu::test::ReadFile(InProgramDir("good.cfg"));
  struct Case {
    std::string text;
    std::string message;
  };
  std::string version3 = good;
  version3.replace(version3.find("\r\n2\r\n"), 5, "\r\n3\r\n");
  std::string otherFactory = good;
  otherFactory.replace(otherFactory.find("TParameterFactory"), 17, "TOtherFactory");
  const Case cases[] = {
      {"TMdiSomethingElse\r\n2\r\n", "Invalid file"},
      {version3, "File version is not supported"},
      {otherFactory, "Invalid File!"},
  };
  // One importer serves all cases, so a refused file must also leave it ready for the next import.
  Inspector importer(controller);
  for (const Case& c : cases) {
    dalu::test::WriteFile(InProgramDir("x.cfg"), c.text);
    prompts.AnswerFile(InProgramDir("x.cfg"));
    prompts.Answer(Button::Ok);
    prompts.Answer(Button::Abort);
    // The texts of all cases pile up in one list, so each case looks at the two that were added
    // after this count.
    const std::size_t before = prompts.Texts().size();
    importer.model.ImportButtonClick();
    ASSERT_EQ(prompts.Texts().size(), before + 2) << c.message;
    EXPECT_EQ(prompts.Texts()[before], c.message);
    EXPECT_EQ(prompts.Texts()[before + 1], "Import failed!");
    EXPECT_EQ(prompts.Boxes().back().buttons, std::vector<Button>{Button::Abort});
  }
  EXPECT_FALSE(importer.model.Working());
  EXPECT_FALSE(importer.baseBusy);
}

TEST_F(ExchangeTest, APartWithoutParentClassificationHasNowhereToGo) {
  InspectedController controller;
  Inspector inspector(controller);
  saveDlg.Choose(4);  // System parameters: a classification of the top level
  prompts.AnswerFile(InProgramDir("axis.sys"));
  inspector.model.ExportButtonClick();
  prompts.AnswerFile(InProgramDir("axis.sys"));
  prompts.Answer(Button::Ok);
  prompts.Answer(Button::Abort);
  // System parameters sit at the top level and have no parent whose parts could be offered as
  // targets. The import therefore fails before the save dialog comes up, and the one dialog
  // recorded is that of the export.
  inspector.model.ImportButtonClick();
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"No classes to import found!", "Import failed!"}));
  EXPECT_EQ(saveDlg.shown.size(), 1u) << "no Import to dialog with an empty list";
}

TEST_F(ExchangeTest, AnExistingFileIsKeptUnlessOverwrittenByACompleteExport) {
  InspectedController controller;
  Inspector exporter(controller);
  dalu::test::WriteFile(InProgramDir("keep.sys"), "the old configuration");
  saveDlg.Choose(4);
  prompts.AnswerFile(InProgramDir("keep.sys"));
  prompts.Answer(Button::No);
  exporter.model.ExportButtonClick();
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"File already exists. Do you want to overwrite it?"});
  EXPECT_EQ(dalu::test::ReadFile(InProgramDir("keep.sys")), "the old configuration");

  // The cycle time is one of the system parameters, so this makes the second export fail after the
  // overwriting has been agreed to. The old file must survive even then.
  controller.link.FailAt(controller.Parameter(0xC008).PrimaryAddress());
  saveDlg.Choose(4);
  prompts.AnswerFile(InProgramDir("keep.sys"));
  prompts.Answer(Button::Yes);
  prompts.Answer(Button::Ok);
  prompts.Answer(Button::Abort);
  exporter.model.ExportButtonClick();
  // The four texts are the overwrite question of each export, the error and the closing message,
  // which is why the last has index 3.
  ASSERT_EQ(prompts.Texts().size(), 4u);
  EXPECT_EQ(prompts.Texts()[3], "Export failed!");
  EXPECT_EQ(dalu::test::ReadFile(InProgramDir("keep.sys")), "the old configuration");
}

TEST_F(ExchangeTest, ConsistencyCheckStopsAtAnInvalidSelectionAndShowsIt) {
  InspectedController controller;
  Inspector inspector(controller);
  prompts.Answer(Button::Ok);
  inspector.model.ConsistencyCheckClick();
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Parameter configuration is consistent!"});
  controller.link.Put(controller.Parameter(0xC002).PrimaryAddress(), 7);
  // Put changes the memory behind the parameter's back; Refresh brings the value 7, which is no
  // valid selection, into the parameter that the check looks at.
  controller.Parameter(0xC002).Refresh();
  prompts.Answer(Button::Ok);
  inspector.model.ConsistencyCheckClick();
  EXPECT_EQ(prompts.Texts().back(), "Parameter 'Drive channels' has invalid selection!");
  EXPECT_NE(inspector.model.PathText().find("Drive channels"), std::string::npos) << inspector.model.PathText();
  EXPECT_FALSE(inspector.model.Working());
}

TEST_F(ExchangeTest, AFailedCheckEndsAborted) {
  InspectedController controller;
  Inspector inspector(controller);
  controller.link.FailAt(controller.Parameter(0xC002).PrimaryAddress());
  // The answers go, in order, to the error itself, to the message that the check failed and to the
  // one that it was aborted. The first text is not compared.
  for (const Button answer : {Button::Ok, Button::Abort, Button::Ok}) prompts.Answer(answer);
  inspector.model.ConsistencyCheckClick();
  ASSERT_EQ(prompts.Texts().size(), 3u);
  EXPECT_EQ(prompts.Texts()[1], "Consistency check failed!");
  EXPECT_EQ(prompts.Texts()[2], "Consistency check aborted!");
}

TEST_F(ExchangeTest, CopyAndPasteBetweenDrivesAndNotOntoAnotherTree) {
  InspectedController controller;
  controller.link.Put(controller.Parameter(0x8036).PrimaryAddress(), 555);
  Inspector inspector(controller);
  inspector.model.PasteConfiguration();  // nothing copied yet
  EXPECT_EQ(prompts.Events(), std::vector<std::string>{"error beep"});
  OpenPath(inspector.model, {"Drive A", "Controller"});
  inspector.model.CopyConfiguration();
  ASSERT_TRUE(inspector.model.CopyBuffer().has_value());
  // The buffer holds lines of id and value in decimal; 32822 is 0x8036.
  EXPECT_NE(inspector.model.CopyBuffer()->IndexOf("32822,555"), -1);
  OpenPath(inspector.model, {"Drive B", "Controller"});
  inspector.model.PasteConfiguration();
  // The lines were copied with drive A ids, yet the value lands in 0x8436, so pasting moves the
  // ids to the drive that is open.
  EXPECT_EQ(controller.Memory(0x8436), 555u);
  OpenPath(inspector.model, {"Drive B", "Motor"});
  prompts.Answer(Button::Ok);
  inspector.model.PasteConfiguration();
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Copy and paste trees are not compatible!"});
  // With a running program the paste asks before it writes. Cancel must leave drive C alone, whose
  // parameter is 0x8036 + 2 * 0x400 = 0x8836.
  controller.link.SetProgramRunning(true);
  prompts.Answer(Button::Cancel);
  OpenPath(inspector.model, {"Drive C", "Controller"});
  inspector.model.PasteConfiguration();
  EXPECT_NE(controller.Memory(0x8836), 555u) << "the controller keeps running: nothing pasted";
}

}  // namespace
}  // namespace dalu::tools
