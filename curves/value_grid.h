#pragma once

#include <functional>

#include <QAbstractItemDelegate>
#include <QPointer>
#include <QTableWidget>

namespace dalu::curves {

// The editor's point grid: two columns (number and value) whose rows the
// dialog fills from its model; keys, presses and the end of a cell edit go
// to the dialog instead of moving the grid's own cursor. Rows here are the
// model's rows minus one (the title row is the header).
class TValueGrid : public QTableWidget {
public:
  explicit TValueGrid(QWidget* parent = nullptr);

  // Typed text taken over from a cell editor.
  std::function<void(int row, const QString& text)> OnCellEdited;
  // A key in the grid or its cell editor; true when it was handled.
  std::function<bool(QKeyEvent& event)> OnKey;
  // The end of a cell edit by Enter, Tab or Escape.
  std::function<void(QAbstractItemDelegate::EndEditHint hint)> OnEditEnd;
  std::function<void(int row)> OnMouseDown;
  std::function<void(int row)> OnMouseMove;

  // Takes over an open cell editor's text and closes it.
  void FlushEditor();
  // Shows the rows: their texts, the current cell and the selected rows.
  void ShowRows(const std::function<QString(int row, int column)>& text, int rowCount, int currentRow,
                int selectionTop, int selectionBottom);
  // The grid's column widths: a third and two thirds.
  void FitColumns();

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
  int ModelRow(const QPoint& position) const;

  QPointer<QWidget> editor_;
};

}  // namespace dalu::curves
