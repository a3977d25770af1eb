/*
 * Gives a test process a temporary directory tree and publishes its paths in environment
 * variables. The constructor stores the object in a file-level pointer, through which TestRoot,
 * ProgramDir and the relative paths of WriteFile and ReadFile find the tree; without an
 * environment they throw std::logic_error. BinDir and SourceDir do not need the object.
 */
#include "tests/support/test_env.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dalu::test {
namespace {

TestEnvironment* current = nullptr;

std::filesystem::path FromEnv(const char* name, const std::filesystem::path& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::filesystem::path(value) : fallback;
}

}  // namespace

TestEnvironment::TestEnvironment(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, which then holds the real
  // name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create test directory");
  root_ = pattern;
  std::filesystem::create_directory(root_ / "program");
  std::filesystem::create_directory(root_ / "dde");
  std::filesystem::permissions(root_ / "dde", std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  setenv("DALU_PROGRAM_DIR", (root_ / "program").c_str(), 1);
  setenv("DALU_DDE_DIR", (root_ / "dde").c_str(), 1);
  // The last argument 0 keeps a platform that the caller has already chosen; the two paths above
  // are overwritten.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  current = this;
}

TestEnvironment::~TestEnvironment() {
  current = nullptr;
  // With an error_code a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

const std::filesystem::path& TestRoot() {
  if (current == nullptr) throw std::logic_error("no test environment");
  return current->Root();
}

std::filesystem::path ProgramDir() { return TestRoot() / "program"; }

std::filesystem::path BinDir() { return FromEnv("DALU_BIN_DIR", DALU_DEFAULT_BIN_DIR); }

std::filesystem::path SourceDir() { return FromEnv("DALU_SOURCE_DIR", DALU_DEFAULT_SOURCE_DIR); }

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  const std::filesystem::path target = path.is_absolute() ? path : ProgramDir() / path;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + target.string());
  out << content;
}

std::string ReadFile(const std::filesystem::path& path) {
  const std::filesystem::path source = path.is_absolute() ? path : ProgramDir() / path;
  std::ifstream in(source, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + source.string());
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace dalu::test
