// The parameter grid's update loop against a dalusim paced at 9600 baud,
// through daluserv: cells read per second by the grid window's passes (each
// value stored, its cell drawn and pending events handled), beside plain
// DeviceInterface->ReadValue calls on the same addresses in the same run
// (target: the grid keeps at least 0.9 of that), and as a ratio of the wire
// limit (12 bytes a read at 10 bits a byte: 12.5 ms, 80 reads/s).
// Both take turns in windows; each figure is the best window.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <QApplication>
#include <QToolButton>

#include "bench/bench_environment.h"
#include "tests/support/program_start.h"
#include "devicelink/device_interface.h"
#include "platform/forms/scripted_prompts.h"
#include "platform/profile/ini_file.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tools/data_grid.h"
#include "tools/grid_form.h"

namespace {

using namespace dalu;

constexpr int kRows = 16;
constexpr int kWindows = 5;
constexpr double kWindowSeconds = 1.5;
constexpr std::int32_t kFirstAddress = 0x8000;
constexpr double kWireLimit = 9600.0 / 10.0 / 12.0;  // reads per second
constexpr double kTarget = 0.9;

// Cells per second of the best window; `cells` runs some reads and answers
// how many, or 0 when one failed.
double BestRate(const std::function<int()>& cells) {
  double best = 0;
  for (int window = 0; window < kWindows; ++window) {
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(kWindowSeconds);
    int read = 0;
    while (std::chrono::steady_clock::now() < end) {
      const int more = cells();
      if (more == 0) return 0;
      read += more;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::max(best, read / seconds);
  }
  return best;
}

std::string AddressText(int row) { return std::to_string(kFirstAddress + 2 * row); }

// A grid of kRows "R" rows over COM1, its update loop down.
void FillGrid(tools::TMdiGridForm& window) {
  tools::TGridDocument& document = window.Document();
  document.InsertDevice(0, 1, "COM1");
  for (int row = 1; row <= kRows; ++row) {
    if (row > document.ParameterCount()) document.InsertParameter(document.ParameterCount());
    document.SetCellText("value " + std::to_string(row), 1, row);
    document.SetCellText("0000:" + AddressText(row - 1), 2, row);
    document.SetCellText("R", 4, row);
  }
  window.Grid().SetColCount(document.ColCount());
  window.Grid().SetRowCount(document.RowCount());
  window.CyclicUpdateSpdBt()->setChecked(true);
}

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment;
  QApplication application(argc, argv);
  // Any box would be a failure: it is written to standard error.
  forms::ScriptedPrompts prompts;

  sim::DalusimProcess simulator;
  if (!simulator.Start({"--paced", "--comports", environment.ProgramDir().string()}))
    return bench::Fail("dalusim did not start");
  profile::IniFile(environment.ProgramDir() / "CORDALU.INI").WriteString("devices", "Device1", "COM1");
  devicelink::DeviceInterface = std::make_unique<devicelink::TDeviceInterface>(
      devicelink::TDeviceInterface::Setup{environment.ProgramDir() / "CORDALU.INI", {}, nullptr});
  if (!test::OpenAsTheProgramDoes(*devicelink::DeviceInterface)) return bench::Fail("the device interface did not open");

  auto* window = new tools::TMdiGridForm(nullptr, {});
  FillGrid(*window);
  window->show();

  const auto gridPass = [&] {
    window->Update();
    return window->CyclicUpdateSpdBt()->isChecked() ? kRows : 0;
  };
  const auto plainReads = [&] {
    std::int32_t value = 0;
    for (int row = 0; row < kRows; ++row) devicelink::DeviceInterface->ReadValue(1, kFirstAddress + 2 * row, value);
    return kRows;
  };
  double gridRate = 0;
  double plainRate = 0;
  for (int turn = 0; turn < 2; ++turn) {
    plainRate = std::max(plainRate, BestRate(plainReads));
    gridRate = std::max(gridRate, BestRate(gridPass));
  }
  if (gridRate == 0 || plainRate == 0) return bench::Fail("a read failed");

  const double ratio = gridRate / plainRate;
  std::printf("Grid update loop at 9600 baud through daluserv, %d rows, best of %d windows of %.1f s:\n",
              kRows, 2 * kWindows, kWindowSeconds);
  std::printf("  DeviceInterface->ReadValue  %6.1f cells/s, %.3f of the wire limit %.1f\n", plainRate,
              plainRate / kWireLimit, kWireLimit);
  std::printf("  grid update loop            %6.1f cells/s, %.3f of the wire limit %.1f\n", gridRate,
              gridRate / kWireLimit, kWireLimit);
  std::printf("  grid / plain reads: %.3f (target at least %.2f): %s\n", ratio, kTarget,
              ratio >= kTarget ? "met" : "NOT MET");

  window->Document().SetModified(false);
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  devicelink::DeviceInterface.reset();
  return 0;
}
