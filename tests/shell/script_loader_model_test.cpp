// The package installer's run: the refusals, the downloads by section kind,
// the cancel, the paths, the identification procedures, sleep and the one
// top-level object, driven tick by tick against the simulator's memory.
#include "shell/script_loader_model.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/profile/ini_file.h"
#include "platform/rtl/tick_source.h"
#include "script/sl_object.h"
#include "shell/main_form_model.h"
#include "tests/shell/script_loader_fixture.h"
#include "tests/support/test_env.h"

namespace dalu::shell::test {
namespace {

using RunState = TScriptLoaderModel::RunState;
using Strings = std::vector<std::string>;

// The start lies 8 bytes below the sector border at 0x86000. An image of 8 bytes ends at 0x85FFF
// and stays in one sector; one of 16 bytes ends at 0x86007 and needs both.
constexpr std::uint32_t kFlashImage = 0x85FF8;  // across the sectors $4000.. and $6000.. of the chip

// 'done' is logged after the download, so its line in the log shows that the download returned to
// the script normally.
std::string FlashPackage(const std::string& section, const std::vector<std::uint8_t>& bytes) {
  return PackageText("[ '" + section + "' download 'done' log ]", {{section, ProgramImage("HEX", kFlashImage, bytes)}});
}

// Each case runs on a fresh loader but on the same device and the same prompts, so what these
// collect has to be reset or offset between cases.
TEST_F(ScriptLoaderTest, RefusalsEndTheRunWithTheirTextAndRunNothing) {
  struct Case {
    const char* what;
    std::string fileName;
    std::string extension;
    std::string paths;
    std::string package;
    std::string text;
    bool windowShown;
  };
  const std::string firmware = ProgramImage("HEX", kFlashImage, PatternBytes(8));
  const std::vector<Case> cases{
      {"an installation package in the upgrade dialog", "SETUP.IPK", "UPG", "",
       PackageText("[ 'ran' log ]"), "Wrong file format.", false},
      {"a section that the package lacks", "A.IPK", "IPK", "",
       PackageText("[ 'MISSING.HEX' download 'ran' log ]", {{"FW.HEX", firmware}}),
       "Corrupt install package! File: MISSING.HEX not found.", true},
      {"a section of an unknown kind", "B.IPK", "IPK", "", PackageText("[ 'x.bin' download 'ran' log ]", {{"x.bin", firmware}}),
       "Unknown file type: .BIN", true},
      {"an image its reader rejects", "C.IPK", "IPK", "",
       PackageText("[ 'BAD.HEX' download 'ran' log ]", {{"BAD.HEX", GridImage("GRD", {{0x200100, 1}})}}),
       "Couldn't open file: BAD.HEX", true},
      {"a paths key named like a procedure", "D.IPK", "IPK", "[paths]\r\nlog=logs\r\n",
       PackageText("[ 'FW.HEX' download 'ran' log ]", {{"FW.HEX", firmware}}),
       "Object with name 'log' already exists in TSLDictionary", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewLoader();
    // Written for each case, also when empty, so that no case sees the paths of another. The last
    // case needs its key to be called log, which collides with the procedure of that name.
    dalu::test::WriteFile("CORDALU.INI", c.paths);
    profile::IniFile settings(dalu::test::ProgramDir() / "CORDALU.INI");
    loader->LoadPaths(&settings, dalu::test::ProgramDir());
    device->calls.clear();
    modalRuns = 0;
    // The prompts keep the texts of earlier cases; only those past this count belong to the
    // current one.
    const std::size_t boxesBefore = prompts.Texts().size();
    prompts.Answer(forms::Button::Ok);

    Install(c.fileName, c.package, c.extension);

    const Strings texts = prompts.Texts();
    EXPECT_EQ(Strings(texts.begin() + static_cast<long>(boxesBefore), texts.end()), Strings{c.text});
    ASSERT_FALSE(loader->LogMemo().empty());
    EXPECT_EQ(loader->LogMemo().back(), "Installation aborted");
    // In the download cases 'ran' comes right after the failing download, so its absence shows
    // that the script did not carry on past the error.
    EXPECT_EQ(std::count(loader->LogMemo().begin(), loader->LogMemo().end(), "ran"), 0);
    EXPECT_EQ(ChangingCalls(), Strings{});
    // The file with the wrong extension is refused before the modal window opens; the other
    // refusals arise while the script runs inside it.
    EXPECT_EQ(modalRuns, c.windowShown ? 1 : 0);
    if (c.windowShown) {
      EXPECT_EQ(loader->ButtonCaption(), "Ok");
      EXPECT_EQ(loader->State(), RunState::Finished);
    }
    EXPECT_FALSE(timerEnabled);
  }
}

TEST_F(ScriptLoaderTest, AProgramSectionStopsErasesTheCoveredSectorsAndFillsTheFlash) {
  // The kind of a section follows from its extension in either case, and H86 is handled like HEX.
  for (const char* section : {"FIRMWARE.HEX", "firmware.hex", "Boot.H86", "boot.h86"}) {
    SCOPED_TRACE(section);
    // The markers lie outside the image's bytes, 0x85FF8 to 0x86007. The first two can therefore
    // only turn to 0xFFFF by the erase of their whole sectors, and the third has to survive.
    device->model.PokeWord(0x84000, 0x1111);  // the image's first sector
    device->model.PokeWord(0x87FFE, 0x2222);  // its second
    device->model.PokeWord(0x88000, 0x3333);  // the next one, not covered
    // The controller is set running again on each pass, because the previous download left it
    // stopped.
    device->model.Start(0x400);
    device->calls.clear();
    gauges.clear();
    actions.clear();
    const std::vector<std::uint8_t> image = PatternBytes(16);

    Install("FIRMWARE.IPK", FlashPackage(section, image));

    EXPECT_EQ(prompts.Texts(), Strings{});
    // One loader runs all four packages, and the log holds just the lines of the latest run, so
    // every install starts with an empty log.
    EXPECT_EQ(loader->LogMemo(), (Strings{"Installing package: FIRMWARE.IPK", "done"}));
    ASSERT_FALSE(device->calls.empty());
    const Strings changing = ChangingCalls();
    ASSERT_GE(changing.size(), 3u);
    // The order matters: the controller is stopped first, then the sectors are erased upwards, and
    // nothing is written to the flash before both are done.
    EXPECT_EQ(Strings(changing.begin(), changing.begin() + 3), (Strings{"stop", "erase 4000", "erase 6000"}));
    EXPECT_EQ(device->CallsOf("erase"), 2u);
    EXPECT_TRUE(device->model.Stopped());
    EXPECT_EQ(FlashBytes(kFlashImage, image.size()), image);
    EXPECT_EQ(device->model.ReadWord(0x84000), 0xFFFF);
    EXPECT_EQ(device->model.ReadWord(0x87FFE), 0xFFFF);
    EXPECT_EQ(device->model.ReadWord(0x88000), 0x3333);
    EXPECT_EQ(FullGaugeRuns(gauges), 2);
    // The action names IMAGE.HEX whichever of the four section names the package uses.
    EXPECT_NE(std::find(actions.begin(), actions.end(), "Loading IMAGE.HEX"), actions.end());
    EXPECT_EQ(loader->ButtonCaption(), "Ok");
    EXPECT_EQ(loader->ActionStr(), "");
  }
}

TEST_F(ScriptLoaderTest, GridAndMemoryImagesGoToMemoryWithoutStopOrErase) {
  const std::string grid = GridImage("GR2", {{0x200100, 0x1234}, {0x200102, 0xBEEF}});
  const std::string memory = ProgramImage("HEM", 0x200200, {0x11, 0x22, 0x33, 0x44});
  // Started first, so that the last check can tell a controller left running from one that never
  // ran.
  device->model.Start(0x400);

  Install("DATA.IPK", PackageText("[ 'AXIS.GR2' download 'TABLE.HEM' download ]", {{"AXIS.GR2", grid}, {"TABLE.HEM", memory}}));

  EXPECT_EQ(prompts.Texts(), Strings{});
  EXPECT_EQ(device->model.ReadWord(0x200100), 0x1234);
  EXPECT_EQ(device->model.ReadWord(0x200102), 0xBEEF);
  // Words are stored low byte first: the bytes 0x11, 0x22 read back as 0x2211.
  EXPECT_EQ(device->model.ReadWord(0x200200), 0x2211);
  EXPECT_EQ(device->model.ReadWord(0x200202), 0x4433);
  EXPECT_EQ(device->CallsOf("stop"), 0u);
  EXPECT_EQ(device->CallsOf("erase"), 0u);
  EXPECT_EQ(device->CallsOf("flash"), 0u);
  EXPECT_FALSE(device->model.Stopped());
}

TEST_F(ScriptLoaderTest, CancelDuringADownloadEndsTheScript) {
  // The click arrives from inside a device call, in the middle of the download. It returns false,
  // which means the window must not close yet, and leaves only a request that the download notices
  // later.
  device->onCall = [this](const std::string& call) {
    if (call.starts_with("flash")) {
      EXPECT_FALSE(loader->ButtonClick());
    }
  };

  prompts.Answer(forms::Button::Ok);
  Install("BIG.IPK", FlashPackage("FW.HEX", PatternBytes(512)));

  EXPECT_EQ(prompts.Texts(), Strings{"Loading cancelled"});
  EXPECT_EQ(loader->LogMemo(), (Strings{"Installing package: BIG.IPK", "Installation aborted"}));
  // 512 bytes are 256 words, so a complete load with one call per word would reach this number.
  EXPECT_LT(device->CallsOf("flash"), 256u);
  EXPECT_TRUE(loader->AbortRequested());
  // The same click now returns true, since the run is finished and the window may close. The
  // request flag stays set after an aborted run.
  EXPECT_TRUE(loader->ButtonClick());
}

TEST_F(ScriptLoaderTest, CancelWhileErasingStopsBeforeTheLoad) {
  device->onCall = [this](const std::string& call) {
    // The close box asks for the stop in the same way as the button. The 16 bytes cover two
    // sectors, so the request comes before the erasing is complete, and the load must not begin.
    if (call.starts_with("erase")) loader->CloseQuery();
  };

  prompts.Answer(forms::Button::Ok);
  Install("BIG.IPK", FlashPackage("FW.HEX", PatternBytes(16)));

  EXPECT_EQ(prompts.Texts().size(), 1u);
  EXPECT_EQ(loader->LogMemo().back(), "Installation aborted");
  EXPECT_EQ(device->CallsOf("flash"), 0u);
  EXPECT_EQ(loader->Gauge(), 0);
}

TEST_F(ScriptLoaderTest, EachPathsKeyBecomesAStringWithTheProgramDirectory) {
  dalu::test::WriteFile("CORDALU.INI", "[Paths]\r\nFirmware=fw/\r\nManuals=doc/en\r\n");
  profile::IniFile settings(dalu::test::ProgramDir() / "CORDALU.INI");
  // The return value tells whether the paths had been loaded before: false on the call that reads
  // them, true on later ones. The second call does not read the file again, so Other is not added
  // and the count stays 2.
  EXPECT_FALSE(loader->LoadPaths(&settings, dalu::test::ProgramDir()));
  EXPECT_TRUE(loader->PathsLoaded());
  dalu::test::WriteFile("CORDALU.INI", "[paths]\r\nOther=x\r\n");
  EXPECT_TRUE(loader->LoadPaths(&settings, dalu::test::ProgramDir()));
  EXPECT_EQ(loader->PathsDictionary().GetCount(), 2);

  Install("PATHS.IPK", PackageText("[ Firmware log Manuals log ]"));

  // Joining with an empty name gives the directory a trailing separator. The values follow it
  // unchanged, so "fw/" keeps its own slash.
  const std::string directory = (dalu::test::ProgramDir() / "").string();
  EXPECT_EQ(loader->LogMemo(), (Strings{"Installing package: PATHS.IPK", directory + "fw/", directory + "doc/en"}));
}

TEST_F(ScriptLoaderTest, NoSettingsFileLoadsNoPaths) {
  // A call without settings counts as the load too, so the next one returns true although the
  // dictionary is empty.
  EXPECT_FALSE(loader->LoadPaths(nullptr, dalu::test::ProgramDir()));
  EXPECT_TRUE(loader->LoadPaths(nullptr, dalu::test::ProgramDir()));
  EXPECT_EQ(loader->PathsDictionary().GetCount(), 0);
}

// The identification block: class 2 with two drive channels, version 1.5,
// monitor 3.4.6, an error log with entries, release "R1.3".
void PokeIdentification(sim::ControllerModel& model) {
  // Version words hold the major number in the high byte: 0x0105 gives 1 and 5. The release text
  // lies low byte first, so 0x3152 and 0x332E read as "R1" and ".3".
  model.PokeWord(0x200680, 0x0023);
  model.PokeWord(0x200682, 0x0105);
  model.PokeWord(0x20C, 3);
  model.PokeWord(0x20E, 4);
  model.PokeWord(0x210, 6);
  model.PokeWord(0x20004C, 0x07A0);
  model.PokeWord(0x9FE40, 0x3152);
  model.PokeWord(0x9FE42, 0x332E);
  model.PokeWord(0x300, 0xABCD);
}

// cvs turns a number into the string that log takes; ReleaseInfo already yields a string and goes
// without it. A $ marks a hexadecimal number. The order here fixes the order of the expected log
// lines.
const std::string kIdentificationScript =
    "[ DeviceClass cvs log DeviceVersion cvs log DeviceRevision cvs log MonitorVersion cvs log "
    "MonitorRevision cvs log MonitorSubrevision cvs log DriveChannels cvs log CheckErrorLog cvs log "
    "ReleaseInfo log $300 readmemory cvs log $1234 start ]";

TEST_F(ScriptLoaderTest, TheIdentificationProceduresReadTheBlock) {
  PokeIdentification(device->model);

  Install("ID.IPK", PackageText(kIdentificationScript));

  EXPECT_EQ(prompts.Texts(), Strings{});
  EXPECT_EQ(loader->LogMemo(), (Strings{"Installing package: ID.IPK", "2", "1", "5", "3", "4", "6", "2", "1", "R1.3",
                                        std::to_string(0xABCD)}));
  // The script's last word, start, leaves the controller running at the address given to it.
  EXPECT_FALSE(device->model.Stopped());
  EXPECT_EQ(device->model.StartAddress(), 0x1234u);
}

TEST_F(ScriptLoaderTest, AProtectedBlockMissingEndsTheScript) {
  // With this value in the word that DeviceClass reads, the procedure raises an error, and the cvs
  // and log after it are not reached.
  device->model.PokeWord(0x200680, 0xF000);

  prompts.Answer(forms::Button::Ok);
  Install("ID.IPK", PackageText("[ DeviceClass cvs log ]"));

  EXPECT_EQ(prompts.Texts(), Strings{"Internal error: protected block not found!"});
  EXPECT_EQ(loader->LogMemo().back(), "Installation aborted");
}

class NewInstallTest : public ScriptLoaderTest {
protected:
  // The fixture is built without arguments by the test framework, so the parameter has to come
  // from a subclass.
  NewInstallTest() : ScriptLoaderTest({"newinstall"}) {}
};

TEST_F(NewInstallTest, CheckErrorLogAnswersZeroWithoutARead) {
  // The same memory makes CheckErrorLog answer 1 without the parameter, so the 0 below comes from
  // newinstall and not from an empty error log.
  PokeIdentification(device->model);

  Install("NEW.IPK", PackageText("[ CheckErrorLog cvs log ]"));

  EXPECT_EQ(loader->LogMemo(), (Strings{"Installing package: NEW.IPK", "0"}));
  EXPECT_EQ(device->calls, Strings{});
}

TEST_F(ScriptLoaderTest, SleepWaitsInVirtualTimeAndHandlesNoEvent) {
  rtl::VirtualTickSource clock;
  rtl::ScopedTickSource installed(clock);
  bool eventHandled = false;
  // A timer of 0 ms fires as soon as anything processes events. Still unfired after the install,
  // it shows that sleep waited without pumping them; the later processEvents shows that it was
  // pending all along.
  QTimer::singleShot(0, [&] { eventHandled = true; });
  std::int64_t sleptAt = 0;
  // readmemory follows the sleep in the script, so the time of the last device call tells how far
  // the virtual clock had moved by then.
  device->onCall = [&](const std::string&) { sleptAt = clock.NowMs(); };
  const std::int64_t start = clock.NowMs();

  Install("SLEEP.IPK", PackageText("[ 20000 sleep $300 readmemory ]"));

  EXPECT_EQ(prompts.Texts(), Strings{});
  EXPECT_GT(sleptAt - start, 20000);
  EXPECT_FALSE(eventHandled);
  QCoreApplication::processEvents();
  EXPECT_TRUE(eventHandled);
}

TEST_F(ScriptLoaderTest, OnlyTheFirstTopLevelObjectRuns) {
  Install("TWO.IPK", PackageText("[ 'first' log ] [ 'second' log ]"));

  EXPECT_EQ(loader->LogMemo(), (Strings{"Installing package: TWO.IPK", "first"}));
  EXPECT_EQ(loader->State(), RunState::Finished);
}

TEST_F(ScriptLoaderTest, PackagesReadOtherFilesAndSections) {
  dalu::test::WriteFile("more.sl", "'from more' log endscript 'never' log");
  const std::string more = (dalu::test::ProgramDir() / "more.sl").string();
  // endscript ends only the file it stands in: 'never' is skipped, yet the caller goes on with
  // 'next'. Opening a missing file does not end the run either, and still leaves a value for pop.
  const std::string script = "[ '" + more + "' runscript 'next' log '" + more +
                             "' openfile indexfile pop 'missing.file' openfile pop 'after' log ]";

  Install("FILES.IPK", PackageText(script));

  EXPECT_EQ(prompts.Texts(), Strings{});
  EXPECT_EQ(loader->LogMemo(), (Strings{"Installing package: FILES.IPK", "from more", "next", "after"}));
}

// The main window's timer comes while a download pumps events: the pool is
// not drained under the script, whose objects are still in use.
TEST_F(ScriptLoaderTest, TheMainWindowsTimerDuringADownloadKeepsTheScriptsObjects) {
  int drains = 0;
  TMainFormModel mainWindow({[] { return true; }, [] { return true; }, [] {}, [] {},
                             [] { return std::vector<QPointer<TAbstractMdiChild>>{}; },
                             [&] {
                               ++drains;
                               script::TSLAutoreleasePool::Current().Drain();
                             }});
  std::size_t pendingBefore = 0;
  std::size_t pendingAfter = 0;
  device->onCall = [&](const std::string& call) {
    // Acts on the first flash call only; a nonzero pendingBefore marks that the measurement has
    // been made.
    if (!call.starts_with("flash") || pendingBefore != 0) return;
    pendingBefore = script::TSLAutoreleasePool::Current().PendingCount();
    mainWindow.UpdateTimerTimer();
    pendingAfter = script::TSLAutoreleasePool::Current().PendingCount();
  };

  // kept is bound before the download and used after it, so its string would be lost if the pool
  // were emptied in between.
  Install("KEEP.IPK", PackageText("[ /kept 'still here' def 'FW.HEX' download kept log 'ok' log ]",
                                  {{"FW.HEX", ProgramImage("HEX", kFlashImage, PatternBytes(8))}}));

  EXPECT_EQ(prompts.Texts(), Strings{});
  // Without objects pending, the comparison below would hold even if the pool had been drained.
  EXPECT_GT(pendingBefore, 0u);
  EXPECT_EQ(pendingAfter, pendingBefore);
  EXPECT_EQ(loader->LogMemo(), (Strings{"Installing package: KEEP.IPK", "still here", "ok"}));
  mainWindow.UpdateTimerTimer();
  // The callback ran both times, during the download and after it. So it is the pool that holds
  // back while the script runs, not the main window's timer, and the later call empties it.
  EXPECT_EQ(drains, 2);
  EXPECT_EQ(script::TSLAutoreleasePool::Current().PendingCount(), 0u);
}

TEST_F(ScriptLoaderTest, TheButtonAndTheCloseBoxOnlyAskToStopWhileRunning) {
  EXPECT_EQ(loader->ButtonCaption(), "Cancel");
  // Before any install the model counts as not finished: closing is refused and a stop request is
  // noted. Install clears that request, so it does not cancel the run that follows.
  EXPECT_FALSE(loader->CloseQuery());
  EXPECT_TRUE(loader->AbortRequested());

  Install("OK.IPK", PackageText("[ 'x' log ]"));

  EXPECT_FALSE(loader->AbortRequested());
  EXPECT_EQ(loader->ButtonCaption(), "Ok");
  EXPECT_TRUE(loader->ButtonClick());
  EXPECT_TRUE(loader->CloseQuery());
  EXPECT_FALSE(loader->AbortRequested());
}

TEST_F(ScriptLoaderTest, ACancelledOpenDialogRunsNothing) {
  loader->OpenDialog = {"Choose software upgrader", "Installation Package (*.upg)|*.upg", 1, "UPG", {}, {}};
  prompts.AnswerFile(std::nullopt);
  // Called on the loader directly, because the fixture's Install would replace the dialog settings
  // and queue a file. The device index is stored even though the dialog is cancelled.
  loader->Install(3);
  EXPECT_EQ(modalRuns, 0);
  EXPECT_EQ(loader->DeviceIndex(), 3);
  ASSERT_EQ(prompts.FileDialogs().size(), 1u);
  EXPECT_EQ(prompts.FileDialogs()[0].title, "Choose software upgrader");
  EXPECT_EQ(prompts.FileDialogs()[0].defaultExt, "UPG");
}

TEST_F(ScriptLoaderTest, APackageThatVanishedBeforeItsFirstTickIsAborted) {
  // Removes the file after the dialog has accepted it and before the first tick, so the failure
  // has to be reported from inside the run.
  whenShown = [] { std::filesystem::remove(dalu::test::ProgramDir() / "GONE.IPK"); };
  prompts.Answer(forms::Button::Ok);
  Install("GONE.IPK", FlashPackage("FW.HEX", PatternBytes(8)));

  ASSERT_EQ(prompts.Texts().size(), 1u);
  EXPECT_NE(prompts.Texts()[0].find("couldn't be opened"), std::string::npos);
  EXPECT_EQ(loader->LogMemo().back(), "Installation aborted");
  EXPECT_EQ(ChangingCalls(), Strings{});
}

}  // namespace
}  // namespace dalu::shell::test
