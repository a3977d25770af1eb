/*
 * Renders a widget to a PNG file, in a directory named by the environment or lying beside the
 * binaries' directory.
 */
#include "tests/support/screenshot.h"

#include <cstdlib>

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include "tests/support/test_env.h"

namespace dalu::test {

std::filesystem::path ScreenshotDir() {
  if (const char* dir = std::getenv("DALU_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') return dir;
  return BinDir().parent_path() / "screenshots";
}

std::filesystem::path SaveScreenshot(QWidget& widget, const std::string& name) {
  const std::filesystem::path dir = ScreenshotDir();
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / (name + ".png");
  // Polishing and handling the pending events lets style and layout changes take effect before the
  // picture is taken.
  widget.ensurePolished();
  QApplication::processEvents();
  widget.grab().save(QString::fromStdString(file.string()), "PNG");
  return file;
}

}  // namespace dalu::test
