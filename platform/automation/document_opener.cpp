#include "platform/automation/document_opener.h"

#include <QProcess>
#include <QStringList>

#include "platform/rtl/exception.h"

namespace dalu::automation {

namespace {

// xdg-mime answers at once; a desktop that does not answer in this time
// has no handler we could use.
constexpr int kQueryMilliseconds = 10000;

}  // namespace

bool DesktopOpener::HasHandler(const std::string& mimeType) {
  QProcess query;
  query.start("xdg-mime", {"query", "default", QString::fromStdString(mimeType)});
  if (!query.waitForFinished(kQueryMilliseconds)) {
    query.kill();
    query.waitForFinished();
    return false;
  }
  return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
         !query.readAllStandardOutput().trimmed().isEmpty();
}

void DesktopOpener::Open(const std::filesystem::path& document) {
  if (!QProcess::startDetached("xdg-open", {QString::fromStdString(document.string())})) {
    throw rtl::Exception("Cannot open " + document.string());
  }
}

}  // namespace dalu::automation
