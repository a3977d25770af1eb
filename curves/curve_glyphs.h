#pragma once

#include <QIcon>

namespace dalu::curves {

// The editor's own button pictures, drawn at 16 x 16 pixels.
enum class TCurveGlyph { Add, Calculate, Insert, Remove, Undo, Redo, FitView, Print, Ok, Cancel };

QIcon CurveGlyph(TCurveGlyph glyph);

}  // namespace dalu::curves
