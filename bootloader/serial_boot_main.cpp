/*
 * Runs one download from the parameters to the exit code. One BootConsole serves all stages, so an
 * error in any of them decides the result. The driver is configured only after parameters and
 * files have passed, and an rtl::Exception from opening or transferring becomes an error line, so
 * that the port is still closed afterwards.
 */
#include "bootloader/serial_boot_main.h"

#include "bootloader/boot_console.h"
#include "bootloader/boot_files.h"
#include "bootloader/boot_transfer.h"
#include "bootloader/command_line.h"
#include "platform/rtl/exception.h"

namespace dalu::bootloader {
namespace {

// The line settles for one tick after opening before the target is woken.
constexpr std::uint32_t kSettleMs = 60;

void RunSteps(const BootSettings& settings, dos::ComDriver& driver, BootConsole& console) {
  dos::Timer settle;
  dos::TimerStart(kSettleMs, settle);
  driver.WaitUntilExpired(settle);
  BootTransfer transfer(driver, console);
  // Each step runs only if the one before succeeded. The last result can be dropped, because a
  // failed step has already set the console's error flag.
  if (transfer.SendPreloader(settings.preloaderFile) && transfer.SendLoader(settings.loaderFile)) {
    transfer.SendUserProgram(settings.programFile);
  }
}

}  // namespace

int SerialBootMain(std::span<const std::string> parameters, std::ostream& out, dos::ComDriver& driver) {
  BootConsole console(out);
  BootSettings settings;
  if (ParseCommandLine(parameters, settings, console) == ParseOutcome::Stopped) {
    console.EndLine();
    return console.ExitCode();
  }
  if (!CheckFiles(settings, console)) return 1;
  driver.SelectComPort(settings.port);
  driver.ConfigureComLine(settings.baudRate, 8, 1, 'N');
  try {
    driver.ComOpen();
    RunSteps(settings, driver, console);
  } catch (const rtl::Exception& error) {
    console.Error(error.Message());
  }
  driver.ComClose();
  console.EndLine();
  return console.ExitCode();
}

}  // namespace dalu::bootloader
