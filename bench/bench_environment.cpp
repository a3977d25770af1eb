/*
 * Helpers shared by the benchmarks: wall-clock timing of a callable, a one-line failure report,
 * and processor load taken from Linux's /proc. The load figure is the difference between two
 * readings of one process's counters, with the event loop pumped in between.
 */
#include "bench/bench_environment.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "platform/forms/message_pump.h"

namespace dalu::bench {

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Fail(const char* why) {
  std::fprintf(stderr, "%s\n", why);
  return 1;
}

double ProcessCpuSeconds(long long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name (which may hold blanks) start after ")".
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long user = 0;
  unsigned long long system = 0;
  // Numbering starts at 3 because the pid and the command name, fields 1 and 2, are cut off; 14
  // and 15 are user and system time in clock ticks.
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stoull(field);
    if (index == 15) {
      system = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double CpuPercentOver(long long pid, double seconds) {
  const double before = ProcessCpuSeconds(pid);
  forms::PumpFor([] { return false; }, static_cast<std::int64_t>(seconds * 1000));
  return 100.0 * (ProcessCpuSeconds(pid) - before) / seconds;
}

}  // namespace dalu::bench
