// The download and the upload of a full curve section (one curve of 4048
// points: 8192 bytes) through daluserv to a dalusim paced at 9600 baud, in
// words per second beside the wire's limit: every word is one request of
// 12 bytes, 12.5 ms on the line. Target: at least 0.9 of it both ways.

#include <chrono>
#include <cstdio>
#include <functional>

#include <QCoreApplication>

#include "bench/bench_environment.h"
#include "curves/curve_section.h"
#include "curves/curves.h"
#include "devicelink/device_interface.h"
#include "parameters/device_interface_link.h"
#include "parameters/device_services.h"
#include "platform/profile/ini_file.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/program_start.h"

namespace {

using namespace dalu;

// 1000 ms divided by 12.5 ms a request is 80 words/s, so the target of 0.9 asks for at least 72
// words/s.
constexpr double kWireWordsPerSecond = 1000 / 12.5;
constexpr double kTarget = 0.9;
constexpr int kPoints = 4048;
constexpr std::uint32_t kSection = 0x80000 + curves::CurveSectionOffset;

// The verdict is only printed: a missed target does not change the exit code.
void Report(const char* what, int words, double seconds) {
  const double rate = words / seconds;
  const double ratio = rate / kWireWordsPerSecond;
  std::printf("%-9s %5d words in %6.1f s: %5.1f words/s, %.3f of the wire's %.0f (target %.1f: %s)\n", what,
              words, seconds, rate, ratio, kWireWordsPerSecond, kTarget, ratio >= kTarget ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment;
  QCoreApplication application(argc, argv);

  sim::DalusimProcess simulator;
  if (!simulator.Start({"--paced", "--comports", environment.ProgramDir().string()})) {
    return bench::Fail("dalusim did not start");
  }
  profile::IniFile(environment.ProgramDir() / "CORDALU.INI").WriteString("devices", "Device1", "COM1");
  devicelink::DeviceInterface = std::make_unique<devicelink::TDeviceInterface>(
      devicelink::TDeviceInterface::Setup{environment.ProgramDir() / "CORDALU.INI", {}, nullptr});
  if (!test::OpenAsTheProgramDoes(*devicelink::DeviceInterface)) return bench::Fail("the device interface did not open");
  parameters::DeviceInterfaceLink link;
  parameters::TDeviceServices services(link);
  services.SetPortOpen(1);

  curves::TCurves section;
  auto curve = curves::TCurves::NewCurve();
  // Drops whatever points a new curve may hold, so that the count is exactly kPoints, which the
  // check after the upload relies on.
  curve->ClearPoints();
  // A sawtooth from 0 to 999: 4048 points make four full ramps and the start of a fifth, which
  // ends at 47.
  for (int i = 0; i < kPoints; ++i) curve->AppendPoint(i % 1000);
  curve->SetTime(4000);
  section.AddToCurveList(std::move(curve));
  section.MoveToDownload(0, 0);
  // Two bytes make a word: 8192 bytes are 4096 words, at least 51.2 s each way at 80 words/s.
  const int words = section.GetImageSize() / 2;

  bool downloaded = false;
  const double down = bench::Seconds([&] { downloaded = section.DownloadToController(services, kSection); });
  if (!downloaded) return bench::Fail("the download was refused");
  // The upload goes into a fresh section, so a curve found there cannot be left over from the
  // download. The check compares the number of curves and of points, not the point values.
  curves::TCurves uploaded;
  const double up = bench::Seconds([&] { uploaded.UploadFromController(services, kSection); });
  if (uploaded.CurveCount() != 1 || uploaded.CurveList()[0]->GetCount() != kPoints) {
    return bench::Fail("the upload did not give the curve back");
  }
  Report("download", words, down);
  Report("upload", words, up);
  // The interface is held by a global pointer, which would otherwise outlive main's locals;
  // releasing it here destroys it while the application and the simulator still exist.
  devicelink::DeviceInterface.reset();
  return 0;
}
