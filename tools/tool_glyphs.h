#pragma once

#include <QIcon>

namespace dalu::tools {

// The pictures of the tool windows' speed buttons, drawn here (16 x 16).
QIcon OpenFileGlyph();
QIcon SaveFileGlyph();
QIcon AddRowGlyph();
QIcon InsertRowGlyph();
QIcon RemoveRowGlyph();
QIcon AddColumnGlyph();
QIcon InsertColumnGlyph();
QIcon RemoveColumnGlyph();
// Two arrows chasing each other round: a cyclic update.
QIcon UpdateLoopGlyph();

}  // namespace dalu::tools
