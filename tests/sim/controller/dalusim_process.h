#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QProcess>

namespace dalu::sim {

// A running dalusim for a test or a benchmark: started with its options,
// the slave path of each port read from its output, control commands sent
// on its standard input and their answers awaited (pumping the event loop).
// Killed by its id when the object goes.
class DalusimProcess {
public:
  DalusimProcess() = default;
  ~DalusimProcess();
  DalusimProcess(const DalusimProcess&) = delete;
  DalusimProcess& operator=(const DalusimProcess&) = delete;

  // dalusim lies beside the test executables (build/tests), or, seen from
  // build/bin or build-bench/bin, in ../tests.
  static std::filesystem::path Executable();

  // Starts dalusim with the options and waits for "ready".
  bool Start(const std::vector<std::string>& options, std::int64_t timeoutMs = 10000);
  // The slave path of a port ("COM1"), empty when dalusim does not serve it.
  std::string SlavePath(const std::string& port) const;
  // "COM1 read 80000 4" -> "ok FFFF ..."; "error timeout" when no answer came.
  std::string Control(const std::string& line, std::int64_t timeoutMs = 10000);
  void Stop();

private:
  bool ReadLine(std::string& line, std::int64_t timeoutMs);

  QProcess process_;
  std::map<std::string, std::string> slaves_;
};

}  // namespace dalu::sim
