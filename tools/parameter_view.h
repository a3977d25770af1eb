#pragma once

#include <array>

#include <QPixmap>

#include "tools/inspector_line.h"

class QPainter;
class QPalette;
class QRect;

namespace dalu::tools {

// Paints one line of the inspector's lists: a folder with its folder
// picture, a value with its unit, a choice with its radio button, a bit with
// its switch, a stored-twice value with its live mark.
class TParameterView {
public:
  static constexpr std::array<const char*, 11> kBitmapNames = {
      "BM_DIR_16C",          "BM_RADIO_ON_16C",      "BM_RADIO_OFF_16C",      "BM_SWITCH_ON_16C",
      "BM_SWITCH_OFF_16C",   "BM_RADIO_ON_DIM_16C",  "BM_RADIO_OFF_DIM_16C",  "BM_SWITCH_ON_DIM_16C",
      "BM_SWITCH_OFF_DIM_16C", "BM_LIVE_16C",        "BM_LIVE_DIM_16C"};

  // The eleven pictures, drawn on pure red, which is their transparent
  // colour.
  void LoadBitmaps();
  const QPixmap& Bitmap(TLineGlyph glyph) const { return bitmaps_.at(static_cast<int>(glyph)); }

  // The line in the rectangle, on the list's brush (the highlight when
  // selected).
  void DrawItem(QPainter& painter, const QRect& rect, bool selected, const QPalette& palette,
                const TInspectorLine& line) const;

private:
  std::array<QPixmap, 11> bitmaps_;
};

}  // namespace dalu::tools
