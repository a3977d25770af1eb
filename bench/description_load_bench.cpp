// Loading the realistic description set: both files parsed into a factory
// and every folder of the tree opened, timed per 1,000 parameters.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "parameters/parameter_tree.h"

namespace {

using namespace dalu::parameters;

constexpr double kTargetMsPer1000 = 5.0;
constexpr int kRuns = 50;

// Offline values need no controller; the link is never called.
class NoLink : public DeviceLink {
public:
  uint32_t ReadValue(uint8_t, uint32_t) override { return 0; }
  void WriteValue(uint8_t, uint32_t, uint32_t) override {}
  void WriteFlashValue(uint8_t, uint32_t, uint32_t) override {}
  void StartProgram(uint8_t, uint32_t) override {}
  void StopProgram(uint8_t) override {}
  void ResetDevice(uint8_t) override {}
  void EraseSector(uint8_t, uint32_t) override {}
  uint8_t GetFlashInfo(uint8_t, dalu::devicelink::TFlashInfo&) override { return 0; }
  void LoadProgramFile(uint8_t, const std::string&, bool) override {}
};

// Walks the tree depth first: selecting a folder on one level makes its contents the next level,
// which the recursive call then walks. A level that does not exist comes back as null and ends the
// recursion.
void OpenEveryFolder(TParameterTree& tree, int level) {
  TParameterTreeNodes* nodes = tree.GetLevel(level);
  for (int i = 0; nodes != nullptr && i < nodes->Count(); ++i) {
    if (!nodes->GetParameter(i)->IsFolder()) continue;
    tree.Select(level, i);
    OpenEveryFolder(tree, level + 1);
    // Selecting and recursing have changed the tree, so the pointer is fetched again rather than
    // kept; the loop condition tests it for null before using it.
    nodes = tree.GetLevel(level);
  }
}

// Loads the set and builds the tree once; answers the parameter count.
int LoadOnce(const std::filesystem::path& dir) {
  NoLink link;
  TDeviceServices services(link);
  services.SetAccessMasks(0x0010, 0x0020);
  TParameterFactory factory(services);
  factory.Load(dir / "100KX04.INI", TParameterFactory::ftFileValues);
  // Append adds the second file to the same factory, so the count returned below covers both
  // files.
  factory.Append(dir / "KM00.INI");
  TParameterTree tree;
  tree.SetAccessMasks(0x0010, 0x0020);
  tree.Initialize(factory);
  OpenEveryFolder(tree, 0);
  return factory.Count();
}

}  // namespace

int main() {
  const std::filesystem::path dir = std::filesystem::path(DALU_FIXTURE_DIR) / "descriptions";
  std::vector<double> perThousand;
  int count = 0;
  for (int run = 0; run < kRuns; ++run) {
    // The time includes tearing down the tree, the factory and the services, since they are locals
    // of LoadOnce and are destroyed before it returns.
    const auto start = std::chrono::steady_clock::now();
    count = LoadOnce(dir);
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    // Scales each run to 1,000 parameters: 6 ms for 1,500 parameters gives 4.0.
    perThousand.push_back(elapsed.count() * 1000.0 / count);
  }
  std::sort(perThousand.begin(), perThousand.end());
  // With 50 sorted runs this is index 25, the upper of the two middle values; the front is the
  // fastest run.
  const double median = perThousand[perThousand.size() / 2];
  std::printf("description set: %d parameters, parsed and tree built\n", count);
  std::printf("median %.3f ms per 1,000 parameters (best %.3f, target under %.1f): %s\n", median,
              perThousand.front(), kTargetMsPer1000, median < kTargetMsPer1000 ? "met" : "MISSED");
  // The comparison is strict, so a median of exactly 5.0 ms counts as missed, and a miss makes the
  // program exit with 1.
  return median < kTargetMsPer1000 ? 0 : 1;
}
