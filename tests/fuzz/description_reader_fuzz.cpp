// Any bytes as a description file, and the rest of the input as the value
// block of a configuration for it: loading either succeeds or raises the
// system's exception, every walk over the tree ends, every folder opens,
// and reading values either succeeds or raises.

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "parameters/configuration_file.h"
#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "parameters/parameter_tree.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/string_list.h"
#include "tests/fuzz/parameters_fuzz_support.h"

namespace {

using namespace dalu::parameters;

using fuzz::Check;
using fuzz::NoLink;

void OpenEveryFolder(TParameterTree& tree, int level, int& opened) {
  TParameterTreeNodes* nodes = tree.GetLevel(level);
  for (int i = 0; nodes != nullptr && i < nodes->Count() && opened < 10000; ++i) {
    if (!nodes->GetParameter(i)->IsFolder()) continue;
    ++opened;
    tree.Select(level, i);
    OpenEveryFolder(tree, level + 1, opened);
    nodes = tree.GetLevel(level);
  }
}

std::filesystem::path DescriptionPath() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("fuzz-description-" + std::to_string(getpid()) + ".ini");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // A line "#VALUES" divides the description from the value block.
  const size_t split = input.find("#VALUES\n");
  const std::string_view description = input.substr(0, split);
  const std::string_view values =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 8);
  {
    std::ofstream out(DescriptionPath(), std::ios::binary | std::ios::trunc);
    out.write(description.data(), static_cast<std::streamsize>(description.size()));
  }
  NoLink link;
  TDeviceServices services(link);
  services.SetAccessMasks(0x0010, 0x0020);
  TParameterFactory factory(services);
  try {
    factory.Load(DescriptionPath(), TParameterFactory::ftFileValues);
  } catch (const dalu::rtl::Exception&) {
    return 0;
  }
  Check(factory.TopLevel().size() <= static_cast<size_t>(factory.Count()));
  for (int i = 0; i < factory.Count(); ++i) {
    if (factory.GetParameter(i)->IsFolder())
      Check(factory.ChildrenOf(i).size() <= static_cast<size_t>(factory.Count()));
  }
  TParameterTree tree;
  tree.SetAccessMasks(0x0010, 0x0020);
  tree.Initialize(factory);
  int opened = 0;
  OpenEveryFolder(tree, 0, opened);
  Check(tree.LevelCount() <= TParameterTree::kMaxLevels);

  dalu::rtl::StringList lines;
  lines.SetText(values);
  TConfigReader file(std::move(lines));
  try {
    factory.ReadValues(file, nullptr, TParameterFactory::WriteMask::Apply);
  } catch (const dalu::rtl::Exception&) {
  }
  return 0;
}
