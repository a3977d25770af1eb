/*
 * Turns a bare file name into a path by choosing a directory, from the environment or the running
 * executable, and matching the name against its entries.
 */
#include "platform/rtl/program_dir.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace dalu::rtl {
namespace {

bool SameNoCase(const std::string& a, const std::string& b) {
  // Both ends are given, so names of different length are simply unequal. The characters come as
  // unsigned char because tolower is undefined for negative values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

}  // namespace

std::filesystem::path ExecutableDir() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : exe.parent_path();
}

std::filesystem::path ProgramDir() {
  const char* configured = std::getenv("DALU_PROGRAM_DIR");
  if (configured != nullptr && *configured != '\0') return configured;
  return ExecutableDir();
}

std::filesystem::path FindFileNoCase(const std::filesystem::path& dir, const std::string& name) {
  std::error_code error;
  // The exact spelling wins, which matters where two entries differ in case alone.
  if (std::filesystem::exists(dir / name, error)) return dir / name;
  for (std::filesystem::directory_iterator entry(dir, error), end; !error && entry != end;
       entry.increment(error)) {
    if (SameNoCase(entry->path().filename().string(), name)) return entry->path();
  }
  return dir / name;
}

std::filesystem::path ProgramFile(const std::string& name) {
  return FindFileNoCase(ProgramDir(), name);
}

}  // namespace dalu::rtl
