#pragma once

#include <filesystem>

namespace dalu::bench {

// A temporary program directory and DDE directory for one benchmark run, as
// the tests have (DALU_PROGRAM_DIR, DALU_DDE_DIR); removed at the end.
class BenchEnvironment {
public:
  BenchEnvironment();
  ~BenchEnvironment();
  BenchEnvironment(const BenchEnvironment&) = delete;
  BenchEnvironment& operator=(const BenchEnvironment&) = delete;

  std::filesystem::path ProgramDir() const { return root_ / "program"; }

private:
  std::filesystem::path root_;
};

// Processor time (user + system) that a process has used so far, in seconds.
double ProcessCpuSeconds(long long pid);

}  // namespace dalu::bench
