#pragma once

#include <filesystem>
#include <string>

class QWidget;

namespace dalu::test {

// Where the windows' pictures go: build/screenshots, or DALU_SCREENSHOT_DIR.
std::filesystem::path ScreenshotDir();

// Saves what `widget` shows (rendered offscreen) as <dir>/<name>.png and
// answers the file's path.
std::filesystem::path SaveScreenshot(QWidget& widget, const std::string& name);

}  // namespace dalu::test
