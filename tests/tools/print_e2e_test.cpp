// The two prints of the parameter inspector on a simulated controller as
// the program reaches it (dalusim through the real daluserv): the realistic
// 100KX04 description with its motor application, logged in at the
// developer level. The parameter print goes to a PDF file that is read back
// and rendered as pictures under build/screenshots; the word print at the
// service level leaves its OpenDocument text there too.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "devicelink/device_interface.h"
#include "parameters/device_interface_link.h"
#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/print/printer.h"
#include "tests/automation/odt_text.h"
#include "tests/automation/recording_opener.h"
#include "tests/support/program_start.h"
#include "tests/parameters/description_fixture.h"
#include "tests/print/pdf_text.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "tests/tools/print_fixture.h"
#include "tools/ole_printer.h"
#include "tools/parameter_printer.h"

namespace dalu::tools::test {
namespace {

using parameters::test::Fixture;

// Builds the chain from the simulated controller through the global DeviceInterface and the
// services to the host that both tests print from. A failed ASSERT in SetUp skips the test body,
// but TearDown still runs, where resetting an empty pointer does nothing.
class PrintEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    // The descriptions and, further down, CORDALU.INI have to be in place before the device is
    // opened with them.
    parameters::test::CopyDescriptions({"100KX04.INI", "KM00.INI"});
    ASSERT_TRUE(
        sim_.Start({"--controllers", "1", "--load", Fixture("descriptions/100KX04.mem").string(),
                    "--comports", dalu::test::ProgramDir().string()}));
    dalu::test::WriteFile("CORDALU.INI", "[Devices]\r\nDevice1=COM1\r\n");
    devicelink::DeviceInterface =
        std::make_unique<devicelink::TDeviceInterface>(devicelink::TDeviceInterface::Setup{
            dalu::test::ProgramDir() / "CORDALU.INI", {}, &dialogs_});
    ASSERT_TRUE(dalu::test::OpenAsTheProgramDoes(*devicelink::DeviceInterface));
    services_ = std::make_unique<parameters::TDeviceServices>(link_);
    services_->OpenDevice(1);
    // The level is set before the host is made, because the host's tree takes its masks from the
    // services at construction.
    services_->SetAccessMasks(parameters::kDeveloperRead, parameters::kDeveloperWrite);
    host_ = std::make_unique<TestHost>(*services_);
  }
  void TearDown() override {
    // Released from the user down to the used: the host refers to the services, and these to
    // link_. The device interface is global and holds a pointer to dialogs_, so it has to go
    // before that member does.
    host_.reset();
    services_.reset();
    devicelink::DeviceInterface.reset();
  }

  sim::DalusimProcess sim_;
  dalu::test::RecordingDialogs dialogs_;
  parameters::DeviceInterfaceLink link_;
  std::unique_ptr<parameters::TDeviceServices> services_;
  std::unique_ptr<TestHost> host_;
};

TEST_F(PrintEndToEnd, TheWholeTreeAtTheDeveloperLevelPrintsToPdf) {
  const auto pdf = dalu::test::ScreenshotDir() / "parameter_print.pdf";
  std::filesystem::create_directories(pdf.parent_path());
  // A PDF left by an earlier run must not be able to satisfy the checks below.
  std::filesystem::remove(pdf);
  forms::ScriptedPrompts prompts;
  forms::PrintChoice choice;
  choice.outputFile = pdf.string();
  prompts.AnswerPrint(choice);
  TParameterPrinter printer(*host_, print::ThePrinter());
  printer.PrintButtonClick();
  // The dialog is the only event expected; an error beep or a message would be listed here as
  // well.
  EXPECT_EQ(prompts.Events(), std::vector<std::string>{"print"});

  const auto pages = print::test::PdfPageTexts(pdf);
  ASSERT_GE(pages.size(), 5u);
  // The lines are searched in all pages together, so the test does not depend on where the pages
  // break.
  std::string all;
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::string& page = pages[i];
    EXPECT_NE(page.find("Corvak"), std::string::npos) << "page " << i + 1;
    EXPECT_NE(page.find("Z100-KX Parameter:"), std::string::npos) << "page " << i + 1;
    // The line break ends the number, so that "Page 1" is not found in "Page 12".
    EXPECT_NE(page.find("Page " + std::to_string(i + 1) + "\n"), std::string::npos) << page;
    all += page;
  }
  for (const char* line :
       {"Identification", "Product: Z100-KX", "Integral time: 100",
        "Developer password:", "Current sensor gain 1:", "Motor application", "Motor table 1:"}) {
    EXPECT_NE(all.find(line), std::string::npos) << line;
  }
  // Pictures of the pages for people to look at.
  const auto pictures =
      print::test::PdfPagePictures(pdf, dalu::test::ScreenshotDir(), "parameter_print", 60);
  // Only the number of pictures is checked, one for each page; what they show is left to the eye.
  EXPECT_EQ(pictures.size(), pages.size());
}

TEST_F(PrintEndToEnd, AServicePrintThroughTheWordProcessorWhileLoggedInAsDeveloper) {
  automation::test::WordBasicRuntime desktop;
  ScriptedWordDialog dialog;
  dialog.AnswerOk(0, 1);  // All, Service
  OlePrintButtoClick(*host_);
  // The print has to open exactly one document; the check also protects the index used below.
  ASSERT_EQ(desktop.opener.opened.size(), 1u);
  const auto odt = dalu::test::ScreenshotDir() / "parameter_print_service.odt";
  std::filesystem::create_directories(odt.parent_path());
  // By default copy_file fails when the target exists, which it does from the second run on.
  std::filesystem::copy_file(desktop.opener.opened[0], odt,
                             std::filesystem::copy_options::overwrite_existing);

  std::vector<std::string> texts;
  bool boldFolder = false;
  for (const auto& paragraph : automation::test::OdtParagraphs(odt)) {
    texts.push_back(paragraph.Text());
    // Tabs stand for the folder depth, here one level. boldFolder stays false when the paragraph
    // is missing, so the expectation below covers both its presence and its bold type.
    if (paragraph.Text() == "\tController") boldFolder = paragraph.AllBold();
  }
  EXPECT_TRUE(boldFolder);
  const auto has = [&](const std::string& prefix) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return text.starts_with(prefix); });
  };
  EXPECT_TRUE(has("\t\tIntegral time: 100"));
  EXPECT_TRUE(has("Motor application"));
  EXPECT_FALSE(has("\tDeveloper password")) << "developer-only";
  EXPECT_FALSE(has("\tCurrent sensor gain 1"));

  // The window's level is the login's: it still shows the developer's parameters.
  EXPECT_EQ(services_->ReadMask(), parameters::kDeveloperRead);
  EXPECT_EQ(services_->WriteMask(), parameters::kDeveloperWrite);
  // Rebuilding keeps the check from resting on nodes made before the print. The path is then that
  // of a parameter only the developer may see.
  host_->tree.Rebuild();
  host_->tree.ShowParameter(*services_->Factory()->FindParameter(0xC045));
  EXPECT_EQ(host_->tree.PathText(), "\\System\\Passwords\\Developer password");
}

}  // namespace
}  // namespace dalu::tools::test
