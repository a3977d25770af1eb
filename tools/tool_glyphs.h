#pragma once

#include <QIcon>

namespace dalu::tools {

// The pictures of the tool windows' speed buttons, drawn here (16 x 16).
QIcon OpenFileGlyph();
QIcon SaveFileGlyph();
QIcon AddRowGlyph();
QIcon InsertRowGlyph();
QIcon RemoveRowGlyph();
// The parameter grid's device columns and its update loop (two arrows
// chasing each other round).
QIcon AddColumnGlyph();
QIcon InsertColumnGlyph();
QIcon RemoveColumnGlyph();
QIcon UpdateLoopGlyph();
// The control panel's commands and the error inspector's Show and Clear.
QIcon StartGlyph();
QIcon StopGlyph();
QIcon LoadGlyph();
QIcon ResetGlyph();
QIcon ShowGlyph();
QIcon ClearGlyph();
// The parameter inspector's check, print, print through the word processor
// and the buttons that shift its lists.
QIcon CheckGlyph();
QIcon PrintGlyph();
QIcon WordPrintGlyph();
QIcon GoLeftGlyph();
QIcon GoRightGlyph();
// A motor moving horizontally (0), upwards (+1) or downwards (-1).
QIcon MotorMoveGlyph(int angleMode);

}  // namespace dalu::tools
