#pragma once

#include <QIcon>

namespace dalu::tools {

// The pictures of the tool windows' speed buttons, drawn here (16 x 16).
QIcon OpenFileGlyph();
QIcon SaveFileGlyph();
QIcon AddRowGlyph();
QIcon InsertRowGlyph();
QIcon RemoveRowGlyph();

}  // namespace dalu::tools
