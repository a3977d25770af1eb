#include "bench/bench_environment.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>
#include <unistd.h>

namespace dalu::bench {

BenchEnvironment::BenchEnvironment() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dalu-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a bench directory");
  root_ = pattern;
  std::filesystem::create_directory(root_ / "program");
  std::filesystem::create_directory(root_ / "dde");
  std::filesystem::permissions(root_ / "dde", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  setenv("DALU_PROGRAM_DIR", (root_ / "program").c_str(), 1);
  setenv("DALU_DDE_DIR", (root_ / "dde").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

BenchEnvironment::~BenchEnvironment() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

double ProcessCpuSeconds(long long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name (which may hold blanks) start after ")".
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long user = 0;
  unsigned long long system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stoull(field);
    if (index == 15) {
      system = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace dalu::bench
