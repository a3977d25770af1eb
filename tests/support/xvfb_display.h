#pragma once

#include <filesystem>
#include <string>

#include <QProcess>

namespace dalu::test {

// A virtual X display of a test's own, for the real programs' windows, and
// pictures of its screen. The X server is stopped by its id when the object
// goes.
class XvfbDisplay {
public:
  XvfbDisplay() = default;
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // Starts Xvfb on a free display number with one screen of that size.
  bool Start(int width, int height, int timeoutMs = 20000);
  // ":N", empty until started.
  const std::string& Name() const { return name_; }

  // The environment of a program that is to show its windows here.
  QProcessEnvironment Environment() const;

  // Runs a program as a client of this display, its output going to ours,
  // and answers its exit code once it has ended; -1 when it crashed or had
  // not ended within the time (it is then killed).
  int RunClient(const QString& program, const QStringList& arguments, int timeoutMs) const;

  // Waits until the screen shows something and has stopped changing, then
  // saves it as a PNG file; false when nothing showed in time.
  bool SaveScreen(const std::filesystem::path& file, int timeoutMs = 20000) const;

private:
  QProcess server_;
  std::string name_;
};

}  // namespace dalu::test
