#pragma once

#include <filesystem>
#include <string>

namespace dalu::test {

// Every test process runs in a directory of its own: the program directory
// (DALU_PROGRAM_DIR) and the DDE rendezvous directory (DALU_DDE_DIR) lie
// inside it, so tests run in parallel without meeting each other.
class TestEnvironment {
public:
  // `prefix` names the temporary directory ("dalu-test", "dalu-bench").
  explicit TestEnvironment(const std::string& prefix = "dalu-test");
  ~TestEnvironment();
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path ProgramDir() const { return root_ / "program"; }

private:
  std::filesystem::path root_;
};

// The directory of this test process (valid while main runs).
const std::filesystem::path& TestRoot();
// The program directory of this test process.
std::filesystem::path ProgramDir();
// Where the built programs lie (build/bin).
std::filesystem::path BinDir();
// The source tree, for fixtures under tests/fixtures.
std::filesystem::path SourceDir();

// Writes a file into the program directory (or anywhere, for an absolute path).
void WriteFile(const std::filesystem::path& path, const std::string& content);
std::string ReadFile(const std::filesystem::path& path);

}  // namespace dalu::test
