#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dalu::bootloader::test {

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // standard output
};

// Runs `program` with `arguments` in the folder `workingDir` and collects its
// standard output. A program still running after `timeoutMs` is killed (the
// run then fails the calling test with exit code -1).
ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingDir, int timeoutMs = 60000);

// The built boot loader.
std::filesystem::path TreldProgram();

}  // namespace dalu::bootloader::test
