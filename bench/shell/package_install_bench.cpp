// One program image into flash through daluserv to a dalusim paced at 9600
// baud, two ways side by side: as a section of an installation package run by
// the installer (stop, erase, load from the script-format image), and as a
// plain Intel-hex file through DeviceInterface.LoadProgramFile after the same
// stop and erase. The package adds only the reading of its script: the ratio
// of the times should be near 1.

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

#include <QCoreApplication>

#include "bench/bench_environment.h"
#include "devicelink/device_interface.h"
#include "devicelink/hex_writer.h"
#include "platform/forms/prompts.h"
#include "platform/profile/ini_file.h"
#include "shell/script_loader_model.h"
#include "tests/shell/package_text.h"
#include "tests/sim/controller/dalusim_process.h"
#include "tests/support/program_start.h"

namespace {

using namespace dalu;

constexpr std::uint32_t kImageStart = 0x90000;
constexpr std::size_t kImageBytes = 4096;
constexpr int kRounds = 2;
constexpr double kNear = 0.1;

// Describes the image's flash range to EraseForReader as a list of one block: index 0 answers the
// bounds, and a higher index answers false to end the list.
class OneBlock : public devicelink::TBlockBounds {
public:
  bool GetBlockBounds(int index, std::int32_t& first, std::int32_t& last) override {
    if (index > 0) return false;
    first = kImageStart;
    // The last address is inclusive: 0x90000 + 4096 - 1 = 0x90FFF.
    last = kImageStart + kImageBytes - 1;
    return true;
  }
};

// The package's file answers the open dialog; any box is a failure of the run.
class PackagePrompts : public forms::Prompts {
public:
  explicit PackagePrompts(std::string package) : package_(std::move(package)) {}
  // Answers Ok so that the run goes on without a user, and leaves the failure to be reported at
  // the end.
  forms::Button Show(const forms::MessageBox& box) override {
    std::fprintf(stderr, "box: %s\n", box.text.c_str());
    failed = true;
    return forms::Button::Ok;
  }
  void Beep(forms::BeepKind) override {}
  std::optional<std::string> OpenFile(const forms::FileDialog&) override { return package_; }
  std::optional<std::string> SaveFile(const forms::FileDialog&) override { return std::nullopt; }
  std::optional<forms::PrintChoice> Print(const forms::PrintDialog&) override { return std::nullopt; }

  // Never cleared, so a box in either round fails the whole benchmark.
  bool failed = false;

private:
  std::string package_;
};

}  // namespace

int main(int argc, char** argv) {
  bench::BenchEnvironment environment;
  QCoreApplication application(argc, argv);

  sim::DalusimProcess simulator;
  if (!simulator.Start({"--paced", "--comports", environment.ProgramDir().string()})) return bench::Fail("dalusim did not start");
  // Written before the interface is built on the same file, so that Device1 is there whenever the
  // interface reads it.
  profile::IniFile(environment.ProgramDir() / "CORDALU.INI").WriteString("devices", "Device1", "COM1");
  devicelink::TDeviceInterface interface({environment.ProgramDir() / "CORDALU.INI", {}, nullptr});
  if (!test::OpenAsTheProgramDoes(interface)) return bench::Fail("the device interface did not open");

  // Both files are made from these same bytes at the same start address, so the two ways load
  // equal contents.
  const std::vector<std::uint8_t> image = shell::test::PatternBytes(kImageBytes, 0x5A);
  const std::string package = (environment.ProgramDir() / "FIRMWARE.IPK").string();
  {
    std::FILE* file = std::fopen(package.c_str(), "wb");
    if (file == nullptr) return bench::Fail("the package could not be written");
    const std::string text = shell::test::PackageText("[ 'FIRMWARE.H86' download ]",
                                                      {{"FIRMWARE.H86", shell::test::ProgramImage("H86", kImageStart, image)}});
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  const std::string hexFile = (environment.ProgramDir() / "FIRMWARE.H86").string();
  devicelink::THexWriter writer;
  writer.Open(hexFile, 1);
  for (std::size_t i = 0; i < image.size(); ++i) writer.Write(static_cast<std::int32_t>(kImageStart + i), image[i]);
  // Closed before the timed rounds, in which LoadProgramFile reads the file by its name.
  writer.Close();

  PackagePrompts prompts(package);
  // Registered by pointer: prompts must stay alive until SetPrompts(nullptr) below.
  forms::SetPrompts(&prompts);
  std::unique_ptr<shell::TScriptLoaderModel> loader;
  // Assigned apart from its declaration because the first callback uses loader by reference; it
  // may run only once this assignment is done. That callback takes the place of the installer's
  // window: it calls Tick until the state is Finished, so the installation completes within the
  // call.
  loader = std::make_unique<shell::TScriptLoaderModel>(
      shell::TScriptLoaderModel::Window{[&] {
                                          while (loader->State() != shell::TScriptLoaderModel::RunState::Finished)
                                            loader->Tick();
                                        },
                                        [](bool) {}, {}},
      &interface);
  loader->OpenDialog = {"Choose package to install", "Installation Package (*.ipk)|*.ipk", 1, "IPK", {}, {}};

  double packageSeconds = 0;
  double plainSeconds = 0;
  // The two ways alternate, so a slow spell of the machine is less likely to fall on one of them
  // alone.
  for (int round = 0; round < kRounds; ++round) {
    const double viaPackage = bench::Seconds([&] { loader->Install(1); });
    OneBlock block;
    // Stop, erase and load in the order the package run follows; flash has to be erased before it
    // can be programmed afresh.
    const double plain = bench::Seconds([&] {
      interface.StopProgram(1);
      interface.EraseForReader(1, block, {});
      interface.LoadProgramFile(1, hexFile, true);
    });
    // Round 0 stores its time outright, since a minimum taken with the initial 0 would stay 0.
    // Times of 12.0 and 11.5 s leave 11.5.
    packageSeconds = round == 0 ? viaPackage : std::min(packageSeconds, viaPackage);
    plainSeconds = round == 0 ? plain : std::min(plainSeconds, plain);
  }
  forms::SetPrompts(nullptr);
  // Checked before anything is printed, so a run that showed a box gives no figures.
  if (prompts.failed) return bench::Fail("the package run showed a box");

  // Both bounds are strict: 10.5 s against 10.0 s gives 1.05 and is met, 11.5 s gives 1.15 and is
  // not. A package run that is much too fast misses as well, as it would hint at skipped work.
  const double ratio = packageSeconds / plainSeconds;
  std::printf("%zu bytes into flash through daluserv to dalusim at 9600 baud, best of %d:\n", kImageBytes, kRounds);
  std::printf("  installation package (stop, erase, load)   %6.2f s\n", packageSeconds);
  std::printf("  LoadProgramFile of the .H86 (stop, erase)  %6.2f s\n", plainSeconds);
  std::printf("  ratio package / plain file: %.3f (target within %.0f %% of 1: %s)\n", ratio, 100 * kNear,
              ratio < 1 + kNear && ratio > 1 - kNear ? "met" : "NOT MET");
  // The verdict is only printed; a ratio outside the target still exits with 0.
  return 0;
}
