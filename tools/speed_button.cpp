/*
 * Creates the tool panels' buttons and the row layout that holds them, giving buttons one shape
 * and running their clicks through Guarded.
 */
#include "tools/speed_button.h"

#include <utility>

#include <QHBoxLayout>
#include <QToolButton>

#include "platform/forms/exception_barrier.h"

namespace dalu::tools {

void ShapeSpeedButton(QToolButton& button, const QIcon& glyph, const char* hint) {
  button.setIcon(glyph);
  button.setToolTip(hint);
  button.setAutoRaise(true);
  button.setFixedSize(25, 25);
}

QToolButton* SpeedButton(QWidget* parent, const QIcon& glyph, const char* hint, std::function<void()> onClick) {
  auto* button = new QToolButton(parent);
  ShapeSpeedButton(*button, glyph, hint);
  // The parent is the connection's context, so destroying it ends the connection. The lambda owns
  // the moved callback.
  QObject::connect(button, &QToolButton::clicked, parent, [onClick = std::move(onClick)] { forms::Guarded(onClick); });
  return button;
}

QHBoxLayout* ToolPanelRow(QWidget* panel) {
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(2);
  return row;
}

}  // namespace dalu::tools
