#pragma once

class QIcon;

namespace dalu::curves {

// A button's picture: its symbol drawn on a transparent square.
QIcon ButtonGlyph(const char* symbol);

}  // namespace dalu::curves
