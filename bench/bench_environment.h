#pragma once

#include <functional>

#include "tests/support/test_env.h"

namespace dalu::bench {

// A temporary program directory and DDE directory for one benchmark run, as
// the tests have (DALU_PROGRAM_DIR, DALU_DDE_DIR); removed at the end.
class BenchEnvironment : public test::TestEnvironment {
public:
  BenchEnvironment() : TestEnvironment("dalu-bench") {}
};

// Writes why a benchmark could not run and answers its exit code.
int Fail(const char* why);

// Wall time that `run` takes, in seconds.
double Seconds(const std::function<void()>& run);

// Processor time (user + system) that a process has used so far, in seconds.
double ProcessCpuSeconds(long long pid);

// The share of one core, in per cent, that a process uses over `seconds` of
// wall time, while this process pumps its event loop.
double CpuPercentOver(long long pid, double seconds);

}  // namespace dalu::bench
