/*
 * Starts a program of the executable directory as a detached process, after checking its name and
 * that the file found can be run.
 */
#include "platform/dde/program_start.h"

#include <unistd.h>

#include <filesystem>

#include <QProcess>
#include <QString>

#include "platform/dde/names.h"
#include "platform/rtl/program_dir.h"

namespace dalu::dde {

bool StartProgram(std::string_view name, std::string& error) {
  if (!CanonicalServiceName(name)) {
    error = "Invalid program name \"" + std::string(name) + "\"";
    return false;
  }
  const std::filesystem::path program =
      rtl::FindFileNoCase(rtl::ExecutableDir(), std::string(name));
  std::error_code ignored;
  // With the error code passed in, a failed lookup counts as no regular file instead of throwing,
  // so it ends in the same message.
  if (!std::filesystem::is_regular_file(program, ignored) || ::access(program.c_str(), X_OK) != 0) {
    error = "Program " + program.string() + " not found";
    return false;
  }
  if (!QProcess::startDetached(QString::fromStdString(program.string()), {})) {
    error = "Program " + program.string() + " cannot be started";
    return false;
  }
  return true;
}

}  // namespace dalu::dde
