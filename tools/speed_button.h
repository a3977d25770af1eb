#pragma once

#include <functional>

#include <QIcon>

class QHBoxLayout;
class QToolButton;
class QWidget;

namespace dalu::tools {

// The flat 25 x 25 buttons of the tool windows' tool panels: a glyph (or a
// short text) and a hint. A click runs `onClick` inside the exception
// barrier.
QToolButton* SpeedButton(QWidget* parent, const QIcon& glyph, const char* hint, std::function<void()> onClick);
// The same look for a button made elsewhere.
void ShapeSpeedButton(QToolButton& button, const QIcon& glyph, const char* hint);
// The row of buttons and labels of a tool panel, made in `panel`.
QHBoxLayout* ToolPanelRow(QWidget* panel);

}  // namespace dalu::tools
