/*
 * Shows the dialog's point rows in a two-column table and reports edits, keys and mouse presses
 * through callbacks in model row numbers. The dialog supplies the contents through ShowRows. The
 * delegate records each editor it opens in editor_, which the key, mouse and closing code consult
 * to know whether an edit is running. Text typed in an editor is committed to the table item,
 * whose change signal leads to OnCellEdited.
 */
#include "curves/value_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace dalu::curves {

namespace {

// A delegate that tells the grid which editor is open.
class TrackingDelegate : public QStyledItemDelegate {
public:
  TrackingDelegate(TValueGrid& grid, QPointer<QWidget>& editor) : QStyledItemDelegate(&grid), grid_(grid), editor_(editor) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Lets the grid's eventFilter see keys typed in the editor, which has the focus during an
    // edit.
    editor->installEventFilter(&grid_);
    editor_ = editor;
    return editor;
  }

private:
  TValueGrid& grid_;
  // Refers to the grid's own editor_, so storing the editor here makes it known there. Being a
  // QPointer, it becomes null when Qt deletes the editor.
  QPointer<QWidget>& editor_;
};

}  // namespace

TValueGrid::TValueGrid(QWidget* parent) : QTableWidget(parent) {
  setObjectName("GridValue");
  setColumnCount(2);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabKeyNavigation(false);
  setItemDelegate(new TrackingDelegate(*this, editor_));
  connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Just the value column is reported; grid row 0 is model row 1.
    if (OnCellEdited && item->column() == 1) OnCellEdited(item->row() + 1, item->text());
  });
}

void TValueGrid::FlushEditor() {
  if (editor_ == nullptr) return;
  QWidget* editor = editor_;
  // Cleared before the commit, so callbacks run by it see no open editor and our closeEditor
  // ignores a further close. The base closeEditor is then called directly, which leaves OnEditEnd
  // uncalled.
  editor_ = nullptr;
  commitData(editor);
  QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TValueGrid::ShowRows(const std::function<QString(int row, int column)>& text, int rowCount, int currentRow,
                          int selectionTop, int selectionBottom) {
  // Filling cells would otherwise emit itemChanged and come back through OnCellEdited as if the
  // user had typed it.
  const QSignalBlocker blocker(this);
  setHorizontalHeaderLabels({text(0, 0), text(0, 1)});
  // Model row 0 supplies the headers: a rowCount of 5 gives four grid rows, the last showing model
  // row 4.
  setRowCount(rowCount - 1);
  const QColor selected = palette().color(QPalette::Highlight);
  for (int row = 1; row < rowCount; ++row) {
    for (int column = 0; column < 2; ++column) {
      QTableWidgetItem* cell = item(row - 1, column);
      if (cell == nullptr) {
        cell = new QTableWidgetItem;
        // Leaves out the editable flag, so the number column cannot be typed into.
        if (column == 0) cell->setFlags(Qt::ItemIsEnabled);
        setItem(row - 1, column, cell);
      }
      const QString value = text(row, column);
      if (cell->text() != value) cell->setText(value);
      const bool inSelection = column == 1 && row >= selectionTop && row <= selectionBottom;
      cell->setBackground(inSelection ? QBrush(selected) : QBrush());
      cell->setForeground(inSelection ? QBrush(palette().color(QPalette::HighlightedText)) : QBrush());
    }
  }
  if (currentRow >= 1 && currentRow < rowCount) {
    setCurrentCell(currentRow - 1, 1, QItemSelectionModel::NoUpdate);
    // The current row is taken as the fixed end of the selection, and the view follows the other
    // end. With current row 5, a selection of 2 to 5 scrolls to 2 and one of 5 to 8 scrolls to 8.
    const int moving = selectionTop < currentRow ? selectionTop : selectionBottom;
    scrollToItem(item(moving - 1, 1));
  }
}

void TValueGrid::FitColumns() {
  const int width = viewport()->width();
  // Integer division: a width of 200 gives 66 and 132, leaving 2 pixels free.
  setColumnWidth(0, width / 3);
  setColumnWidth(1, width / 3 * 2);
}

int TValueGrid::ModelRow(const QPoint& position) const {
  const QModelIndex index = indexAt(position);
  // A position in the number column or below the last row gives -1; hits start at 1.
  return index.isValid() && index.column() == 1 ? index.row() + 1 : -1;
}

bool TValueGrid::event(QEvent* event) {
  // Tab commits the cell like Enter instead of leaving the grid.
  if (event->type() == QEvent::KeyPress && OnKey) {
    auto& key = static_cast<QKeyEvent&>(*event);
    if (key.key() == Qt::Key_Tab && key.modifiers() == Qt::NoModifier && OnKey(key)) return true;
  }
  return QTableWidget::event(event);
}

void TValueGrid::keyPressEvent(QKeyEvent* event) {
  // Enter in the cell editor: the delegate commits the text and closes the
  // editor right after, which ends the edit (OnEditEnd).
  if (editor_ != nullptr && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) return;
  // The dialog gets the key first; what it declines goes on to the switch below, where the default
  // case lets Qt start an edit from typing.
  if (OnKey && OnKey(*event)) return;
  switch (event->key()) {
    // The grid's own cursor moves only through the dialog.
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right: return;
    default: QTableWidget::keyPressEvent(event);
  }
}

bool TValueGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_ && event->type() == QEvent::KeyPress) {
    auto& key = static_cast<QKeyEvent&>(*event);
    if (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down) {
      // The text is committed before the dialog hears of the arrow key, so it lands in the row
      // being edited and not in the one moved to. Returning true keeps the editor from handling
      // the key as well.
      FlushEditor();
      if (OnKey) OnKey(key);
      return true;
    }
  }
  return QTableWidget::eventFilter(watched, event);
}

void TValueGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // An editor already taken over (FlushEditor) is not closed twice.
  if (editor == nullptr || editor != editor_) return;
  editor_ = nullptr;
  // NoHint stops Qt from moving on to a neighbouring cell itself; the real hint goes to the dialog
  // instead. A close that came without a hint is not reported.
  QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
  if (OnEditEnd && hint != QAbstractItemDelegate::NoHint) OnEditEnd(hint);
}

void TValueGrid::mousePressEvent(QMouseEvent* event) {
  const int row = ModelRow(event->position().toPoint());
  if (event->button() != Qt::LeftButton || row < 0) return;
  setFocus(Qt::MouseFocusReason);
  // Takes over the typed text before OnMouseDown can change the current row. The press is not
  // passed to the base class, so Qt does not move its own cursor.
  FlushEditor();
  if (OnMouseDown) OnMouseDown(row);
}

void TValueGrid::mouseMoveEvent(QMouseEvent* event) {
  const int row = ModelRow(event->position().toPoint());
  // Dragging counts just while the left button alone is held; over the number column or empty
  // space the row is -1 and the move is ignored.
  if (event->buttons() == Qt::LeftButton && row > 0 && OnMouseMove) OnMouseMove(row);
}

void TValueGrid::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  // The columns are sized from the viewport width, so they are fitted again after each resize.
  FitColumns();
}

}  // namespace dalu::curves
