/*
 * Shows a table with one fixed row and one fixed column: the two headers draw row 0 and column 0,
 * and model index (0, 0) is cell (1, 1). The Qt model holds the shape alone; texts, edits and key
 * rules come from the controller, which is asked when a cell is painted, an editor opens or a key
 * arrives. An accepted edit runs through createEditor, setEditorData, setModelData and
 * closeEditor, where the controller's EndEdit finishes it. The owner's event handlers are called
 * through forms::Guarded, so their exceptions do not pass through Qt's event code.
 */
#include "tools/data_grid.h"

#include <algorithm>
#include <vector>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QTimer>

#include "platform/forms/exception_barrier.h"

namespace dalu::tools {

// The view's model: only the shape of the grid (rows and columns below and
// right of the fixed ones); the texts come from the owner when painted.
class DataGridModel : public QAbstractTableModel {
public:
  explicit DataGridModel(QObject* parent) : QAbstractTableModel(parent) {}

  // A valid parent is a cell, and cells have no children: a flat Qt model must answer 0 there.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : cols_; }
  QVariant data(const QModelIndex&, int) const override { return {}; }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return editable_ ? flags | Qt::ItemIsEditable : flags;
  }

  void SetEditable(bool editable) { editable_ = editable; }

  // Rows come and go at the end. The begin and end calls must enclose the change of rows_, because
  // the view and its headers adjust themselves by them. Going from 4 to 6 rows announces rows 4 to
  // 5; going back removes the same two.
  void SetRows(int rows) {
    if (rows > rows_) {
      beginInsertRows({}, rows_, rows - 1);
      rows_ = rows;
      endInsertRows();
    } else if (rows < rows_) {
      beginRemoveRows({}, rows, rows_ - 1);
      rows_ = rows;
      endRemoveRows();
    }
  }

  void SetCols(int cols) {
    if (cols > cols_) {
      beginInsertColumns({}, cols_, cols - 1);
      cols_ = cols;
      endInsertColumns();
    } else if (cols < cols_) {
      beginRemoveColumns({}, cols, cols_ - 1);
      cols_ = cols;
      endRemoveColumns();
    }
  }

private:
  int rows_ = 0;
  int cols_ = 0;
  bool editable_ = false;
};

namespace {

constexpr int kTextInset = 2;

// Model indices leave out the fixed cells, so model column 0 is grid column 1; CellIndex goes the
// other way.
int GridCol(const QModelIndex& index) { return index.column() + 1; }
int GridRow(const QModelIndex& index) { return index.row() + 1; }

// The in-place editor: opens through the grid's edit cycle, starts with the
// owner's text and hands its text back; Esc reaches the grid's key rules
// before the editor drops its text.
class DataGridDelegate : public QStyledItemDelegate {
public:
  explicit DataGridDelegate(TDataGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setMaxLength(static_cast<int>(TDataGridController::kMaxTextLength));
    // Tells the grid which cell is being edited; if the owner fails here, the barrier takes the
    // error and the editor is still returned.
    forms::Guarded([&] { grid_.EditorOpened(GridCol(index), GridRow(index)); });
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // Once, when the editor opens: later calls must not overwrite the typing.
    if (editor->property("loaded").toBool()) return;
    // The mark sits on the editor itself, so it goes away with it and the next editor loads
    // afresh.
    editor->setProperty("loaded", true);
    std::string text;
    forms::Guarded([&] { text = grid_.Controller().EditText(GridCol(index), GridRow(index)); });
    static_cast<QLineEdit*>(editor)->setText(QString::fromStdString(text));
  }

  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    const QString text = static_cast<QLineEdit*>(editor)->text();
    // Hands over the text but does not end the edit; that follows in closeEditor.
    grid_.Controller().SetEditText(GridCol(index), GridRow(index), text.toStdString());
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    grid_.PaintCell(*painter, option.rect, GridCol(index), GridRow(index),
                    option.state.testFlag(QStyle::State_Selected), option.state.testFlag(QStyle::State_HasFocus));
  }

protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // Other keys belong to the editor (Ctrl+C copies its text).
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // The grid hears of Esc first; the base class then closes the editor without a call of
      // setModelData.
      if (key->key() == Qt::Key_Escape) grid_.EditorEscape(ShiftStateOf(key->modifiers()));
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

private:
  TDataGrid& grid_;
};

// The owner's text of a cell; a failure of the owner is shown and the cell
// stays empty.
TCellText CellTextOf(const TDataGridController& controller, int col, int row) {
  TCellText cell;
  forms::Guarded([&] { cell = controller.CellText(col, row); });
  return cell;
}

void DrawCellText(QPainter& painter, const QRect& rect, const TCellText& cell) {
  Qt::Alignment alignment;
  // Another letter draws nothing, so such a cell stays blank whatever its text.
  switch (cell.alignment) {
    case 'L': alignment = Qt::AlignLeft; break;
    case 'C': alignment = Qt::AlignHCenter; break;
    case 'R': alignment = Qt::AlignRight; break;
    default: return;
  }
  const QRect inner = rect.adjusted(kTextInset, kTextInset, -kTextInset, 0);
  painter.drawText(inner, static_cast<int>(alignment | Qt::AlignTop | Qt::TextSingleLine),
                   QString::fromStdString(cell.text));
}

}  // namespace

// The fixed row (the horizontal header) and column (the vertical one),
// painted as fixed cells of the grid.
class DataGridHeader : public QHeaderView {
public:
  DataGridHeader(Qt::Orientation orientation, TDataGrid& grid) : QHeaderView(orientation, &grid), grid_(grid) {
    // Without this the style's minimum could keep a column wider than the width asked for.
    setMinimumSectionSize(0);
    setHighlightSections(false);
  }

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    grid_.PaintFixedCell(*painter, rect, Col(logicalIndex), Row(logicalIndex));
  }

  void mousePressEvent(QMouseEvent* event) override {
    const int section = logicalIndexAt(event->position().toPoint());
    // The free area behind the last section is reported as -1, -1, like the free area of the
    // cells.
    if (section < 0) {
      grid_.MouseDown(event->button(), -1, -1);
    } else {
      grid_.MouseDown(event->button(), Col(section), Row(section));
    }
    // Still needed after the report: the base class starts the dragging that sizes or moves
    // sections.
    QHeaderView::mousePressEvent(event);
  }

private:
  // A header knows one direction, and the other is 0: section 2 is column 3, row 0 in the
  // horizontal header and column 0, row 3 in the vertical one.
  int Col(int section) const { return orientation() == Qt::Horizontal ? section + 1 : 0; }
  int Row(int section) const { return orientation() == Qt::Horizontal ? 0 : section + 1; }

  TDataGrid& grid_;
};

// Names the keys that the controller tells apart; the Up arrow is among those reported as Other.
TGridKey GridKeyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Escape: return TGridKey::Escape;
    case Qt::Key_Left: return TGridKey::Left;
    case Qt::Key_Right: return TGridKey::Right;
    case Qt::Key_Down: return TGridKey::Down;
    case Qt::Key_C: return TGridKey::C;
    case Qt::Key_V: return TGridKey::V;
    default: return TGridKey::Other;
  }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers) {
  // Arrows of the number block carry the keypad flag: no modifier of its own.
  modifiers &= ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier) return TShiftState::None;
  // An exact comparison: Ctrl together with Shift is Other, not Ctrl.
  if (modifiers == Qt::ControlModifier) return TShiftState::Ctrl;
  return TShiftState::Other;
}

// The grid starts read-only, with fixed sizes and single selection; the Set methods switch
// editing, sizing, moving and Tab on one by one.
TDataGrid::TDataGrid(QWidget* parent) : QTableView(parent), model_(new DataGridModel(this)) {
  setHorizontalHeader(new DataGridHeader(Qt::Horizontal, *this));
  setVerticalHeader(new DataGridHeader(Qt::Vertical, *this));
  setModel(model_);
  setItemDelegate(new DataGridDelegate(*this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setCornerButtonEnabled(false);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  SetFixedColor(fixedColor_);
  // Default sizes come before the counts, so the sections added next are created in that size.
  SetDefaultColWidth(defaultColWidth_);
  SetDefaultRowHeight(defaultRowHeight_);
  // Counts include the fixed ones: the model gets 4 columns and 4 rows.
  SetColCount(5);
  SetRowCount(5);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      forms::Guarded([this] {
        // The handler is looked up at each scroll, so the owner can set or clear it later.
        if (Events().OnTopLeftChanged) Events().OnTopLeftChanged();
      });
    });
  }
  // Taken back once the header has finished its move (see SectionMoved).
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
          [this](int, int from, int to) { SectionMoved(Qt::Horizontal, from, to); }, Qt::QueuedConnection);
  connect(verticalHeader(), &QHeaderView::sectionMoved, this,
          [this](int, int from, int to) { SectionMoved(Qt::Vertical, from, to); }, Qt::QueuedConnection);
}

TDataGrid::~TDataGrid() = default;

int TDataGrid::ColCount() const { return model_->columnCount({}) + 1; }
int TDataGrid::RowCount() const { return model_->rowCount({}) + 1; }

// The fixed column cannot go away: a count of 0 or less leaves ColCount() at 1 and the model
// without columns.
void TDataGrid::SetColCount(int count) { model_->SetCols(std::max(count, 1) - 1); }
void TDataGrid::SetRowCount(int count) { model_->SetRows(std::max(count, 1) - 1); }

// Answers 1 when there is no current cell, even in a grid that has the fixed cells alone.
int TDataGrid::Col() const { return currentIndex().isValid() ? GridCol(currentIndex()) : 1; }
int TDataGrid::Row() const { return currentIndex().isValid() ? GridRow(currentIndex()) : 1; }
void TDataGrid::SetCol(int col) { SetCurrent(col, Row()); }
void TDataGrid::SetRow(int row) { SetCurrent(Col(), row); }

// Row or column 0 and cells beyond the counts give an invalid index; SetCurrent relies on this to
// ignore them.
QModelIndex TDataGrid::CellIndex(int col, int row) const { return model_->index(row - 1, col - 1); }

void TDataGrid::SetCurrent(int col, int row) {
  const QModelIndex index = CellIndex(col, row);
  if (index.isValid()) setCurrentIndex(index);
}

TGridRect TDataGrid::Selection() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  // With nothing selected the block is the current cell.
  if (selected.isEmpty()) return {Col(), Row(), Col(), Row()};
  TGridRect rect{GridCol(selected.front()), GridRow(selected.front()), GridCol(selected.front()),
                 GridRow(selected.front())};
  // Grows a box around the selected cells: columns 2 to 3 in rows 1 to 2 give left 2, top 1, right
  // 3, bottom 2.
  for (const QModelIndex& index : selected) {
    rect.left = std::min(rect.left, GridCol(index));
    rect.right = std::max(rect.right, GridCol(index));
    rect.top = std::min(rect.top, GridRow(index));
    rect.bottom = std::max(rect.bottom, GridRow(index));
  }
  return rect;
}

void TDataGrid::SetRangeSelect(bool enabled) {
  setSelectionMode(enabled ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
}

// The view scrolls a row at a time: the scroll position is the top row
// (at the end of the range the view shows the last row whole instead).
int TDataGrid::TopRow() const { return verticalScrollBar()->value() + 1; }
void TDataGrid::SetTopRow(int row) {
  // The view fits its scroll range to new rows only later: fit it now.
  updateGeometries();
  // Row 1 is scroll value 0. The bar limits the value to its range, so a row too near the end
  // shows the last page.
  verticalScrollBar()->setValue(row - 1);
}

int TDataGrid::VisibleRowCount() const {
  // Counts whole rows: a height of 260 with rows of 25 gives 10. The test keeps a row height of 0
  // from dividing by zero; all rows below the header then count as visible.
  return defaultRowHeight_ > 0 ? viewport()->height() / defaultRowHeight_ : RowCount() - 1;
}

int TDataGrid::ColWidth(int col) const {
  return col == 0 ? verticalHeader()->width() : horizontalHeader()->sectionSize(col - 1);
}

void TDataGrid::SetColWidth(int col, int width) {
  // Column 0 is the vertical header itself. Columns past the end are ignored, so the count has to
  // be set before the widths.
  if (col == 0) {
    verticalHeader()->setFixedWidth(width);
  } else if (col < ColCount()) {
    horizontalHeader()->resizeSection(col - 1, width);
  }
}

void TDataGrid::SetDefaultColWidth(int width) {
  defaultColWidth_ = width;
  horizontalHeader()->setDefaultSectionSize(width);
  // This also overwrites widths set one by one before, that of the fixed column included.
  for (int col = 0; col < ColCount(); ++col) SetColWidth(col, width);
}

void TDataGrid::SetDefaultRowHeight(int height) {
  defaultRowHeight_ = height;
  verticalHeader()->setDefaultSectionSize(height);
  horizontalHeader()->setFixedHeight(height);
}

// Moves the widths alone, as the cells' data belongs to the owner. Erasing first makes to - 1 the
// final place in both directions: widths 100, 40, 60 moved from 1 to 3 become 40, 60, 100. Moves
// from or to the fixed column are ignored.
void TDataGrid::MoveColumn(int from, int to) {
  if (from < 1 || to < 1 || from >= ColCount() || to >= ColCount()) return;
  std::vector<int> widths;
  for (int col = 1; col < ColCount(); ++col) widths.push_back(ColWidth(col));
  const int width = widths[static_cast<std::size_t>(from - 1)];
  widths.erase(widths.begin() + (from - 1));
  widths.insert(widths.begin() + (to - 1), width);
  for (int col = 1; col < ColCount(); ++col) SetColWidth(col, widths[static_cast<std::size_t>(col - 1)]);
}

void TDataGrid::SectionMoved(Qt::Orientation orientation, int fromVisual, int toVisual) {
  QHeaderView* header = orientation == Qt::Horizontal ? horizontalHeader() : verticalHeader();
  // Cells are numbered by position: the section goes back to its place and
  // the owner moves its data instead.
  {
    // Without the blocker the move back would send sectionMoved again, and the two moves would
    // follow each other without end.
    const QSignalBlocker blocker(header);
    header->moveSection(toVisual, fromVisual);
  }
  const int from = fromVisual + 1;
  const int to = toVisual + 1;
  forms::Guarded([&] {
    if (orientation == Qt::Horizontal) {
      // The section took its width back with it, so the widths are shifted here, before the
      // handler runs; the owner already finds the new ones.
      MoveColumn(from, to);
      if (Events().OnColumnMoved) Events().OnColumnMoved(from, to);
    } else if (Events().OnRowMoved) {
      // Rows are all of one height: nothing of the grid's own moves.
      Events().OnRowMoved(from, to);
    }
  });
  // The blocked signal did not tell the view of the move back, and the owner's texts may have
  // changed places.
  Repaint();
}

void TDataGrid::SetEditing(bool enabled) {
  // Both halves are needed: Qt opens an editor when the cell is flagged editable and one of the
  // triggers fires.
  model_->SetEditable(enabled);
  setEditTriggers(enabled ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed
                          : QAbstractItemView::NoEditTriggers);
}

void TDataGrid::SetColumnSizing(bool enabled) {
  horizontalHeader()->setSectionResizeMode(enabled ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TDataGrid::SetColumnMoving(bool enabled) { horizontalHeader()->setSectionsMovable(enabled); }
void TDataGrid::SetRowMoving(bool enabled) { verticalHeader()->setSectionsMovable(enabled); }
void TDataGrid::SetTabs(bool enabled) { setTabKeyNavigation(enabled); }

void TDataGrid::SetFixedColor(const QColor& color) {
  fixedColor_ = color;
  QPalette colors = palette();
  colors.setColor(QPalette::Button, color);
  setPalette(colors);
  Repaint();
}

void TDataGrid::SetCellColor(const QColor& color) {
  cellColor_ = color;
  Repaint();
}

// Paints at once, where Repaint waits for the next paint event. Row 0, column 0 and the cells each
// have a viewport of their own, and section positions are relative to it; the corner belongs to
// neither header.
void TDataGrid::DrawCellNow(int col, int row) {
  if (col == 0 && row == 0) return;
  if (row == 0) {
    QHeaderView* header = horizontalHeader();
    header->viewport()->repaint(header->sectionViewportPosition(col - 1), 0, header->sectionSize(col - 1),
                                header->height());
  } else if (col == 0) {
    QHeaderView* header = verticalHeader();
    header->viewport()->repaint(0, header->sectionViewportPosition(row - 1), header->width(),
                                header->sectionSize(row - 1));
  } else {
    viewport()->repaint(visualRect(CellIndex(col, row)));
  }
}

void TDataGrid::Repaint() {
  viewport()->update();
  horizontalHeader()->viewport()->update();
  verticalHeader()->viewport()->update();
}

TGridLayout TDataGrid::Layout() const {
  TGridLayout layout{ColCount(), DefaultRowHeight(), {}};
  for (int col = 0; col < ColCount(); ++col) layout.colWidths.push_back(ColWidth(col));
  return layout;
}

void TDataGrid::ApplyLayout(const TGridLayout& layout) {
  // The count comes first, as SetColWidth ignores columns the grid does not have yet. colWidths
  // must hold at least colCount entries, the fixed column's being entry 0.
  SetColCount(layout.colCount);
  SetDefaultRowHeight(layout.defaultRowHeight);
  for (int col = 0; col < layout.colCount; ++col) SetColWidth(col, layout.colWidths[static_cast<std::size_t>(col)]);
}

void TDataGrid::SaveToText(rtl::TextFileWriter& file) const { SaveGridLayout(file, Layout()); }

void TDataGrid::LoadFromText(rtl::TextFileReader& file) {
  // When no layout is returned, the grid keeps the one it has.
  if (const std::optional<TGridLayout> layout = LoadGridLayout(file)) ApplyLayout(*layout);
}

void TDataGrid::PaintCell(QPainter& painter, const QRect& rect, int col, int row, bool selected,
                          bool focused) const {
  // The current cell keeps its colours and shows a focus frame; the other
  // cells of a selected block are highlighted.
  const bool current = currentIndex() == CellIndex(col, row);
  const bool highlighted = selected && !current;
  painter.fillRect(rect, highlighted ? palette().color(QPalette::Highlight) : cellColor_);
  painter.setPen(highlighted ? palette().color(QPalette::HighlightedText) : QColor(Qt::black));
  DrawCellText(painter, rect, CellTextOf(controller_, col, row));
  if (current && focused && focusFrame_) {
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = rect.adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
  }
}

void TDataGrid::PaintFixedCell(QPainter& painter, const QRect& rect, int col, int row) const {
  painter.fillRect(rect, fixedColor_);
  painter.setPen(fixedColor_.lighter(150));
  painter.drawLine(rect.topLeft(), rect.topRight());
  painter.drawLine(rect.topLeft(), rect.bottomLeft());
  // Light lines above and left, dark ones right and below, give a raised edge. The dark ones are
  // drawn second and so cover the corners they share with the light ones.
  painter.setPen(fixedColor_.darker(200));
  painter.drawLine(rect.topRight(), rect.bottomRight());
  painter.drawLine(rect.bottomLeft(), rect.bottomRight());
  painter.setPen(Qt::black);
  DrawCellText(painter, rect, CellTextOf(controller_, col, row));
}

void TDataGrid::keyPressEvent(QKeyEvent* event) {
  bool consumed = false;
  // The controller has the first say. If it throws, consumed stays false and the key goes on to
  // the view.
  forms::Guarded([&] { consumed = controller_.KeyDown(GridKeyOf(event->key()), ShiftStateOf(event->modifiers()), Col(), Row()); });
  if (consumed) return event->accept();
  QTableView::keyPressEvent(event);
}

void TDataGrid::MouseDown(Qt::MouseButton button, int col, int row) {
  if (!Events().OnMouseDown) return;
  // Buttons other than right and middle are reported as the left one.
  const TMouseButton which = button == Qt::RightButton    ? TMouseButton::Right
                             : button == Qt::MiddleButton ? TMouseButton::Middle
                                                          : TMouseButton::Left;
  forms::Guarded([&] { Events().OnMouseDown(which, col, row); });
}

void TDataGrid::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) {
    // Reported before the base class moves the current cell, so the handler still finds the old
    // one in Col() and Row().
    MouseDown(event->button(), GridCol(index), GridRow(index));
  } else {
    MouseDown(event->button(), -1, -1);
  }
  QTableView::mousePressEvent(event);
}

void TDataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // The editor goes first; then the edit ends, so that the owner's handlers
  // (beeps, messages, writes to a controller) run outside the editor and
  // outside painting. Tab moves on afterwards without opening the next cell.
  QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  // Reached by accepted and dropped edits alike, since Qt closes the editor through here after
  // Enter and after Esc.
  forms::Guarded([this] { controller_.EndEdit(); });
  Repaint();
  if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
    // Starts from the cell that is current after EndEdit, as the owner's handlers may have moved
    // it or changed the rows.
    const QModelIndex next = moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious,
                                        Qt::NoModifier);
    if (next.isValid()) setCurrentIndex(next);
  }
}

}  // namespace dalu::tools
