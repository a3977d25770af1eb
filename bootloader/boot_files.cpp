/*
 * Resolves the file names of a download to paths on disk and tests that all three can be opened
 * before the port is used.
 */
#include "bootloader/boot_files.h"

#include <fstream>

#include "platform/rtl/program_dir.h"

namespace dalu::bootloader {

std::optional<std::filesystem::path> OpenableFile(const std::string& name) {
  if (name.empty()) return std::nullopt;
  const std::filesystem::path given(name);
  // A bare name such as LOADER.DAT has no parent path, so the current directory is searched.
  const std::filesystem::path folder = given.has_parent_path() ? given.parent_path() : ".";
  const std::filesystem::path found = rtl::FindFileNoCase(folder, given.filename().string());
  std::error_code error;
  // Opening a directory as a stream can succeed on some platforms, so it is ruled out first; the
  // error_code overload keeps a missing path from throwing.
  if (std::filesystem::is_directory(found, error)) return std::nullopt;
  if (!std::ifstream(found, std::ios::binary)) return std::nullopt;
  return found;
}

bool CheckFiles(const BootSettings& settings, BootConsole& console) {
  const std::pair<const char*, const std::string*> files[] = {
      {"Preloader", &settings.preloaderFile},
      {"Loader", &settings.loaderFile},
      {"Program", &settings.programFile},
  };
  for (const auto& [kind, name] : files) {
    if (!OpenableFile(*name)) {
      console.Error(std::string("Can not open ") + kind + " file (" + *name + ")");
      return false;
    }
  }
  return true;
}

}  // namespace dalu::bootloader
