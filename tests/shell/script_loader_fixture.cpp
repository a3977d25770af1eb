/*
 * Runs the installer model in one thread against recorded device calls. The constructor opens the
 * interface, then NewLoader ties a model to callbacks that write into the fixture's fields.
 * Install queues the file answer before it starts the model, because that call returns only after
 * the tick loop has ended. The tests then read the fields and the device's memory.
 */
#include "tests/shell/script_loader_fixture.h"

#include "tests/devicelink/recording_device.h"
#include "tests/support/test_env.h"

namespace dalu::shell::test {
namespace {

// Bounds the modal loop, so a run that never reaches Finished ends in a failed expectation and not
// in a hang.
constexpr int kMostTicks = 20;

}  // namespace

ScriptLoaderTest::ScriptLoaderTest(std::vector<std::string> parameters) {
  auto model = std::make_unique<ModelDevice>();
  device = model.get();
  interface = std::make_unique<devicelink::TDeviceInterface>(
      devicelink::TDeviceInterface::Setup{dalu::test::ProgramDir() / "CORDALU.INI", std::move(parameters), nullptr},
      std::make_unique<devicelink::test::ConnectedAtOnce>(), std::move(model));
  for (int step = 0; step < 10 && !interface->OpenStep(); ++step) {
  }
  EXPECT_TRUE(interface->Opened());
  NewLoader();
  // Drops whatever opening the connection recorded, so the tests see only the calls of their own
  // run.
  device->calls.clear();
}

void ScriptLoaderTest::NewLoader() {
  // The counters and lists these callbacks fill belong to the fixture, not the loader: NewLoader
  // does not reset them, and a test that loops over cases has to.
  TScriptLoaderModel::Window window{[this] {
                                      ++modalRuns;
                                      if (whenShown) whenShown();
                                      for (int tick = 0; tick < kMostTicks && loader->State() != TScriptLoaderModel::RunState::Finished; ++tick)
                                        loader->Tick();
                                    },
                                    [this](bool enabled) { timerEnabled = enabled; },
                                    [this] {
                                      // Only changes are kept, so repeated notifications with the
                                      // same value add no entry.
                                      if (gauges.empty() || gauges.back() != loader->Gauge()) gauges.push_back(loader->Gauge());
                                      if (actions.empty() || actions.back() != loader->ActionStr())
                                        actions.push_back(loader->ActionStr());
                                    }};
  loader = std::make_unique<TScriptLoaderModel>(window, interface.get());
}

void ScriptLoaderTest::Install(const std::string& fileName, const std::string& text, const std::string& extension) {
  const std::filesystem::path path = dalu::test::ProgramDir() / fileName;
  dalu::test::WriteFile(path, text);
  loader->OpenDialog = {"Choose package to install", "Installation Package (*.ipk)|*.ipk", 1, extension, {}, {}};
  prompts.AnswerFile(path.string());
  loader->Install(1);
}

std::vector<std::string> ScriptLoaderTest::ChangingCalls() const {
  std::vector<std::string> changing;
  for (const std::string& call : device->calls)
    if (!call.starts_with("read") && call != "info") changing.push_back(call);
  return changing;
}

std::vector<std::uint8_t> ScriptLoaderTest::FlashBytes(std::uint32_t address, std::size_t count) const {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(device->model.ReadByte(address + static_cast<std::uint32_t>(i)));
  return bytes;
}

int FullGaugeRuns(const std::vector<int>& gauges) {
  int runs = 0;
  // A 100 counts only after a 0 seen since the last count: 0, 50, 100, 100, 0, 100 gives 2.
  bool fromZero = false;
  for (int value : gauges) {
    if (value == 0) fromZero = true;
    if (value == 100 && fromZero) {
      ++runs;
      fromZero = false;
    }
  }
  return runs;
}

}  // namespace dalu::shell::test
