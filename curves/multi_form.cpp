/*
 * Shows the table editor as a Qt dialog. Clicks, keys and focus moves become calls on
 * TMultiEditor, which keeps the state and answers through the view methods at the end, such as
 * PanelChanged and SettingsChanged; these copy its state into the widgets. The editor counts grid
 * cells from 1, with row and column 0 as headers, while the Qt table counts cells from 0, so
 * indices shift by one on the way between them. FocusMoved and lastFocus_ decide what the editor
 * takes for the focused control, and an application-wide event filter sees keys before the
 * controls do.
 */
#include "curves/multi_form.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>

#include "curves/button_glyph.h"
#include "curves/curve_glyphs.h"
#include "curves/multi_printout.h"
#include "curves/set_col_head.h"
#include "platform/forms/exception_barrier.h"

namespace dalu::curves {

namespace {

constexpr int kFormWidth = 780;
constexpr int kFormHeight = 560;
constexpr int kBottomHeight = 40;
constexpr int kEditWidth = 70;
constexpr const char* kPageNames[] = {"Settings", "State Table"};
// The vendor's web address in the printout's footer.
constexpr const char* kHomepage = "www.dalu-drives.example";

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Paint, timer and focus events are not listed, so the dialog still redraws while it is busy.
bool IsInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Shortcut: return true;
    default: return false;
  }
}

// A slot's body: no error leaves it.
template <typename Body>
auto Slot(Body body) {
  // The lambda takes and drops whatever arguments the signal has, so the same kind of body serves
  // clicked(bool) and currentChanged(int). It holds its own copy of the body.
  return [body](auto&&...) { forms::Guarded(body); };
}

// Cell (c, r) of the editor's grid is table cell (r - 1, c - 1).
class CellDelegate : public QStyledItemDelegate {
public:
  CellDelegate(TMultiEditor& editor, QObject* parent) : QStyledItemDelegate(parent), editor_(editor) {}

  // The model has no header cells, so its indices are the table's own column and state numbers.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
    // The grid can be a row or column ahead of the cells for a moment, as InsertStateClick adds
    // the grid row first. The background is painted by then, and no cell beyond the table is read.
    if (index.column() >= editor_.ColumnCount() || index.row() >= editor_.StateCount()) return;
    const auto lines = editor_.CellLines(index.column(), index.row());
    int y = option.rect.top();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      QFont font = option.font;
      // The first line is the command name, bold and 2 pixels in; the value lines below are plain
      // and 4 pixels in.
      font.setBold(i == 0);
      painter->setFont(font);
      const QFontMetrics metrics(font);
      const int left = option.rect.left() + (i == 0 ? 2 : 4);
      painter->drawText(QRect(left, y, option.rect.width() - 4, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                        Text(lines[i]));
      y += metrics.height();
    }
  }

private:
  TMultiEditor& editor_;
};

// The input combinations beside the input rows: "DCBA", "HEX", "DEC".
class InputTable : public QWidget {
public:
  // The height covers the heading and 16 combinations with a line to each, and the extra pixel of
  // width holds the last vertical line. The table is drawn by hand and takes no input, hence
  // disabled.
  InputTable(int rowHeight, QWidget* parent) : QWidget(parent), rowHeight_(rowHeight) {
    setObjectName("StringGrid1");
    setFixedSize(3 * kColumnWidth + 1, rowHeight * 17 + 18);
    setEnabled(false);
  }

  // The top of row r from the table's top; one line between rows.
  int RowTop(int row) const { return row * (rowHeight_ + 1); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    QFont font("MS Sans Serif");
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int row = 0; row < 17; ++row) {
      // Row r stands for combination r - 1: row 6 shows 0101, 5 and 5, and row 11 shows 1010, A
      // and 10. The lowest bit is on the right, under A.
      const std::array<QString, 3> cells =
          row == 0 ? std::array<QString, 3>{"DCBA", "HEX", "DEC"}
                   : std::array<QString, 3>{QString::number(row - 1, 2).rightJustified(4, '0'),
                                            QString::number(row - 1, 16).toUpper(), QString::number(row - 1)};
      for (int col = 0; col < 3; ++col) {
        const QRect cell(col * kColumnWidth, RowTop(row), kColumnWidth, rowHeight_);
        painter.drawText(cell, Qt::AlignCenter, cells[col]);
        painter.drawRect(cell.adjusted(0, 0, 0, 0));
      }
    }
  }

private:
  static constexpr int kColumnWidth = 50;
  int rowHeight_;
};

}  // namespace

// A table view whose cells are drawn by CellDelegate and edited in the panel below, so in-place
// editing is off. The mouse, key and header events are passed on to the editor.
TMultiGrid::TMultiGrid(TMultiEditor& editor, QWidget* parent)
    : QTableWidget(parent), editor_(editor), corner_(new QLabel(" State", this)) {
  setObjectName("MDDrawGrid");
  setItemDelegate(new CellDelegate(editor, this));
  // Contiguous selection keeps the range a rectangle, the shape that the editor's copy, paste and
  // remove commands work on.
  setSelectionMode(ContiguousSelection);
  setEditTriggers(NoEditTriggers);
  setCornerButtonEnabled(false);
  horizontalHeader()->setDefaultSectionSize(TMultiEditor::kDefaultColWidth);
  horizontalHeader()->setFixedHeight(TMultiEditor::kDefaultRowHeight);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  verticalHeader()->setDefaultSectionSize(TMultiEditor::kDefaultRowHeight);
  // The limit is set low so that the heights the editor computes from the text are not raised by
  // the style's own minimum.
  verticalHeader()->setMinimumSectionSize(8);
  verticalHeader()->setFixedWidth(TMultiEditor::kStateColWidth);
  verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
  verticalHeader()->setSectionsMovable(true);
  corner_->setGeometry(0, 0, TMultiEditor::kStateColWidth, TMultiEditor::kDefaultRowHeight);
  corner_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The logical index is dropped: SectionMoved restores the section order after a drag, so it
  // equals the old position.
  connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
          [this](int, int from, int to) { SectionMoved(Qt::Horizontal, from, to); });
  connect(verticalHeader(), &QHeaderView::sectionMoved, this,
          [this](int, int from, int to) { SectionMoved(Qt::Vertical, from, to); });
  connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          [this](int col) { forms::Guarded([&] { editor_.GridDblClick({col + 1, 0}); }); });
}

void TMultiGrid::Refresh() {
  QStringList headers;
  // Labels follow the editor's counts, not the grid's, so this has to run again once both agree.
  for (int col = 0; col < editor_.ColumnCount(); ++col) headers << Text(editor_.HeaderText(col));
  setHorizontalHeaderLabels(headers);
  QStringList states;
  for (int state = 0; state < editor_.StateCount(); ++state) states << QString::number(state);
  setVerticalHeaderLabels(states);
  viewport()->update();
}

// The editor moves the data; the header keeps its sections in order.
void TMultiGrid::SectionMoved(Qt::Orientation orientation, int from, int to) {
  // When the signal arrives, the header has already moved the section on screen. The move is
  // undone here and carried out on the data instead, so logical and visual order stay the same and
  // model indices can serve as table indices.
  QHeaderView* header = orientation == Qt::Horizontal ? horizontalHeader() : verticalHeader();
  std::vector<int> sizes;
  // Sizes are read in the order seen after the drag, before the move is undone.
  for (int i = 0; i < header->count(); ++i) sizes.push_back(header->sectionSize(header->logicalIndex(i)));
  // Moving the section back would emit sectionMoved again and call this method for the reverse
  // move.
  header->blockSignals(true);
  header->moveSection(to, from);
  header->blockSignals(false);
  // After column 0 is dragged to 2, the sizes are those of 1, 2 and 0. Given to sections 0, 1 and
  // 2 in turn, they meet the data once the editor has moved it.
  for (int i = 0; i < header->count(); ++i) header->resizeSection(i, sizes[i]);
  forms::Guarded([&] {
    if (orientation == Qt::Horizontal) {
      editor_.ColumnMoved(from + 1, to + 1);
    } else {
      editor_.RowMoved(from + 1, to + 1);
    }
  });
  Refresh();
}

void TMultiGrid::mousePressEvent(QMouseEvent* event) {
  // The base class goes first, so that the current cell is up to date when the editor asks for it.
  QTableWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QModelIndex index = indexAt(event->position().toPoint());
  // A click beside the cells gives an invalid index and is left out.
  if (index.isValid()) forms::Guarded([&] { editor_.GridMouseDown({index.column() + 1, index.row() + 1}); });
}

void TMultiGrid::mouseReleaseEvent(QMouseEvent* event) {
  QTableWidget::mouseReleaseEvent(event);
  // Follows the base class so that the buttons are set from the finished selection.
  forms::Guarded([&] { editor_.GridMouseUp(); });
}

void TMultiGrid::keyReleaseEvent(QKeyEvent* event) {
  QTableWidget::keyReleaseEvent(event);
  // While an arrow key is held, the repeated releases are skipped, and the panel catches up at the
  // real one.
  if (!event->isAutoRepeat()) forms::Guarded([&] { editor_.GridKeyUp(); });
}

TMultiForm::TMultiForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setWindowTitle("Edit Multi Trigger Table");
  setObjectName("MultiForm");
  resize(kFormWidth, kFormHeight);
  // Must exist before the pages are built, because the grid and its delegate take a reference to
  // it.
  editor_ = std::make_unique<TMultiEditor>(static_cast<TMultiEditorView&>(*this));
  setColHead_ = new TSetColHead(this);
  pages_ = new QStackedWidget(this);
  pages_->setObjectName("MultiNbo");
  pages_->addWidget(BuildSettingsPage());
  pages_->addWidget(BuildStatePage());
  tabSet_ = new QTabBar(this);
  tabSet_->setObjectName("TabSet1");
  tabSet_->setShape(QTabBar::RoundedSouth);
  // The tabs are added before the signal is connected: the first one already changes the current
  // index, which would call the slot too early.
  for (const char* name : kPageNames) tabSet_->addTab(name);
  connect(tabSet_, &QTabBar::currentChanged, this, Slot([this] {
            // The page comes up first, as TabSelected may then put the focus on its grid.
            pages_->setCurrentIndex(tabSet_->currentIndex());
            editor_->TabSelected(tabSet_->currentIndex() == 1);
          }));
  bottomPanel_ = new QWidget(this);
  buttonOk_ = new QPushButton("Ok", bottomPanel_);
  buttonOk_->setObjectName("ButtonOk");
  buttonOk_->setToolTip("Close and Keep Changes");
  buttonCancel_ = new QPushButton("Cancel", bottomPanel_);
  buttonCancel_->setObjectName("ButtonCancel");
  buttonCancel_->setToolTip("Abort Changes");
  // Keeps Enter in a field from pressing one of these buttons, which Qt's dialogs do for
  // auto-default buttons.
  for (QPushButton* button : {buttonOk_, buttonCancel_}) button->setAutoDefault(false);
  connect(buttonOk_, &QPushButton::clicked, this, Slot([this] { editor_->OkClick(); }));
  // Cancel, like the window's close button, ends in done(), where the editor can ask about unsaved
  // changes.
  connect(buttonCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) { FocusMoved(from, to); });
  qApp->installEventFilter(this);
  ShowFirstPage();
}

// Runs before the members and child widgets go, so no event reaches the filter while the dialog is
// being taken apart.
TMultiForm::~TMultiForm() { qApp->removeEventFilter(this); }

void TMultiForm::ShowFirstPage() { ShowPage(0); }

void TMultiForm::ShowPage(int page) {
  // A change of tab also switches the page through the slot; the next line covers the case where
  // the tab was already current and no signal comes.
  tabSet_->setCurrentIndex(page);
  pages_->setCurrentIndex(page);
}

QWidget* TMultiForm::BuildSettingsPage() {
  auto* scroll = new QScrollArea;
  scroll->setObjectName("ScrollBox");
  auto* page = new QWidget;
  const auto signalGroup = [&](const char* title, int left, std::array<QCheckBox*, 4>& boxes, bool trigger) {
    auto* group = new QGroupBox(title, page);
    group->setGeometry(left, 8, 160, 130);
    for (int i = 0; i < 4; ++i) {
      boxes[i] = new QCheckBox(QString("Trigger ") + QChar('A' + i), group);
      boxes[i]->setGeometry(12, 22 + 25 * i, 130, 22);
      boxes[i]->setChecked(true);
      // Uses clicked, which reports the user's clicks but not setChecked, so SettingsChanged does
      // not echo back into the editor.
      connect(boxes[i], &QCheckBox::clicked, this,
              [this, i, trigger](bool ticked) { forms::Guarded([&] { editor_->SignalClick(i, trigger, ticked); }); });
    }
  };
  // Built first because the groups to the right are placed by its width. The table ends at 4 + 151
  // = 155 and the spin edits at 387, so right = 395 leaves a gap of 8.
  QWidget* table = BuildInputTable(page);
  const int right = table->x() + table->width() + 240;
  signalGroup("Active Input Signals", right, inputChecks_, false);
  signalGroup("Active Trigger Signals", right + 170, triggerChecks_, true);
  auto* nameGroup = new QGroupBox("Name", page);
  nameGroup->setGeometry(right, 146, 330, 56);
  nameEdit_ = new QLineEdit(nameGroup);
  nameEdit_->setObjectName("MultiEditName");
  nameEdit_->setMaxLength(TMultiEditor::kNameLength);
  nameEdit_->setGeometry(12, 22, 306, 24);
  // Emitted for typing, not for setText. The editor gets the text at once, but NameExit decides
  // whether it counts as a change.
  connect(nameEdit_, &QLineEdit::textEdited, this,
          [this](const QString& text) { editor_->SetName(text.toStdString()); });
  auto* printGroup = new QGroupBox("Print", page);
  printGroup->setGeometry(right, 210, 90, 64);
  auto* print = new QToolButton(printGroup);
  print->setObjectName("BitBtn1");
  print->setToolTip("Print");
  print->setIcon(CurveGlyph(TCurveGlyph::Print));
  print->setIconSize({22, 22});
  print->setGeometry(12, 22, 34, 32);
  connect(print, &QToolButton::clicked, this, Slot([this] { Print(); }));
  page->setMinimumSize(right + 340, table->y() + table->height() + 8);
  scroll->setWidget(page);
  return scroll;
}

// Each input row's list faces its row of the table; its spin edit overlaps
// the list's right edge by a pixel.
QWidget* TMultiForm::BuildInputTable(QWidget* parent) {
  // An unshown list in the right font, used to learn the height the style gives it.
  QComboBox probe;
  QFont listFont = probe.font();
  listFont.setPointSize(10);
  probe.setFont(listFont);
  const int listHeight = probe.sizeHint().height();
  // Rows step by one more than their height, so with lists 26 high a row is 24 and the step 25,
  // and neighbouring lists share a pixel line.
  auto* table = new InputTable(listHeight - 2, parent);
  table->move(4, 4);
  for (int i = 0; i < 16; ++i) {
    auto* list = new QComboBox(parent);
    list->setFont(listFont);
    for (const char* item : TMultiEditor::InputItems()) list->addItem(item);
    // Row 0 of the table is its heading, so input row i faces table row i + 1.
    list->setGeometry(table->x() + table->width() + 5, table->y() + table->RowTop(i + 1), 180, listHeight);
    auto* spin = new QSpinBox(parent);
    QFont spinFont = spin->font();
    spinFont.setPointSize(9);
    spin->setFont(spinFont);
    // A first range, before a table is loaded; SettingsChanged sets the maximum to the last state.
    spin->setRange(0, 99);
    spin->setGeometry(list->x() + list->width() - 1, list->y(), 48, listHeight);
    spin->hide();
    connect(list, &QComboBox::activated, this,
            [this, i](int item) { forms::Guarded([&] { editor_->InputListChange(i, item); }); });
    connect(spin, &QSpinBox::valueChanged, this, [this, i](int value) {
      // A spin box reports values set by the program as well, and a lowered maximum can change the
      // value too. The flag keeps those reports from reaching the editor during SettingsChanged.
      if (!syncing_) editor_->InputSpinChange(i, value);
    });
    inputLists_[i] = list;
    inputSpins_[i] = spin;
  }
  return table;
}

QWidget* TMultiForm::BuildStatePage() {
  auto* page = new QWidget;
  auto* header = new QWidget(page);
  header->setGeometry(0, 0, kFormWidth, 34);
  struct ButtonEntry {
    const char* name;
    const char* hint;
    const char* glyph;
    void (TMultiEditor::*click)();
  };
  // The first six entries must stay in the order of the array in ButtonsChanged, which enables the
  // buttons by index.
  static constexpr ButtonEntry kButtons[] = {
      {"AddStateSpBtn", "Add State", "\u2913", &TMultiEditor::AddStateClick},
      {"InsStateSpBtn", "Insert State", "\u21a7", &TMultiEditor::InsertStateClick},
      {"DelStateSpBtn", "Remove State", "\u2716", &TMultiEditor::RemoveStateClick},
      {"AddColSpBtn", "Add Column", "\u21e5", &TMultiEditor::AddColumnClick},
      {"InsColSpBtn", "Insert Column", "\u21a6", &TMultiEditor::InsertColumnClick},
      {"DelColSpBtn", "Remove Column", "\u2718", &TMultiEditor::RemoveColumnClick},
      {"SpbCopy", "Copy", "\u2750", &TMultiEditor::CopyClick},
      {"SpbPaste", "Paste", "\u25a3", &TMultiEditor::PasteClick},
  };
  auto* stateLabel = new QLabel("State:", header);
  stateLabel->setGeometry(6, 8, 40, 18);
  auto* colLabel = new QLabel("Col:", header);
  colLabel->setGeometry(164, 8, 30, 18);
  const std::array<int, 8> lefts{46, 80, 114, 194, 228, 262, 320, 354};
  for (int i = 0; i < 8; ++i) {
    auto* button = new QToolButton(header);
    button->setObjectName(kButtons[i].name);
    button->setToolTip(kButtons[i].hint);
    button->setIcon(ButtonGlyph(kButtons[i].glyph));
    button->setIconSize({22, 22});
    button->setGeometry(lefts[i], 2, 30, 30);
    // The member pointer is captured by value, since the loop variable is gone when the button is
    // clicked.
    connect(button, &QToolButton::clicked, this, Slot([this, click = kButtons[i].click] { (editor_.get()->*click)(); }));
    structureButtons_[i] = button;
  }
  grid_ = new TMultiGrid(*editor_, page);
  grid_->setGeometry(0, 36, kFormWidth, kFormHeight - 36 - 110 - kBottomHeight - 28);
  // Sets editPnl_, which the next line places under the grid.
  BuildEditPanel(page);
  editPnl_->setGeometry(0, grid_->y() + grid_->height(), kFormWidth, 110);
  return page;
}

QWidget* TMultiForm::BuildEditPanel(QWidget* parent) {
  editPnl_ = new QWidget(parent);
  editPnl_->setObjectName("EditPnl");
  commandGbo_ = new QGroupBox(editPnl_);
  commandGbo_->setObjectName("CommandGbo");
  commandGbo_->setGeometry(4, 4, 600, 100);
  commandCbo_ = new QComboBox(commandGbo_);
  commandCbo_->setObjectName("CommandCbo");
  // The default metrics give the list its first position; later the editor reads the real one
  // through PanelMetrics.
  const TPanelMetrics metrics;
  commandCbo_->setGeometry(metrics.CommandListLeft, 20, metrics.CommandListWidth, 24);
  commandCbo_->setMaxVisibleItems(18);
  connect(commandCbo_, &QComboBox::activated, this,
          [this](int index) { forms::Guarded([&] { editor_->CommandIndexChange(index); }); });
  for (int k = 0; k < 3; ++k) {
    valueLabels_[k] = new QLabel(commandGbo_);
    valueEdits_[k] = new QLineEdit(commandGbo_);
    valueEdits_[k]->setObjectName(QString("Value%1Edit").arg(k + 1));
    valueUnits_[k] = new QLabel(commandGbo_);
  }
  takePosSpb_ = new QToolButton(commandGbo_);
  takePosSpb_->setObjectName("TakePosSpb");
  takePosSpb_->setToolTip("Take Position");
  takePosSpb_->setIcon(ButtonGlyph("\u25c9"));
  takePosSpb_->setIconSize({18, 18});
  connect(takePosSpb_, &QToolButton::clicked, this, Slot([this] { editor_->TakePositionClick(); }));
  upCancGbo_ = new QGroupBox(editPnl_);
  upCancGbo_->setObjectName("UpCancGbo");
  updateBtn_ = new QPushButton("Update", upCancGbo_);
  canBtn_ = new QPushButton("Cancel", upCancGbo_);
  for (QPushButton* button : {updateBtn_, canBtn_}) button->setAutoDefault(false);
  updateBtn_->setGeometry(10, 18, 80, 26);
  canBtn_->setGeometry(10, 52, 80, 26);
  connect(updateBtn_, &QPushButton::clicked, this, Slot([this] { editor_->UpdateClick(); }));
  connect(canBtn_, &QPushButton::clicked, this, Slot([this] { editor_->CancelClick(); }));
  return editPnl_;
}

// Lays out from the bottom: 40 pixels for the buttons and 28 for the tabs, the rest for the page.
// At a height of 560 the page gets 492, and the grid 492 - 36 - 110 = 346.
void TMultiForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  pages_->setGeometry(0, 0, width(), height() - kBottomHeight - 28);
  tabSet_->setGeometry(0, pages_->height(), width(), 28);
  bottomPanel_->setGeometry(0, height() - kBottomHeight, width(), kBottomHeight);
  const int middle = width() / 2;
  const int top = (kBottomHeight - 28) / 2;
  // Ok ends 2 pixels left of the middle and Cancel starts 2 right of it.
  buttonOk_->setGeometry(middle - 2 - 90, top, 90, 28);
  buttonCancel_->setGeometry(middle + 2, top, 90, 28);
  if (grid_ != nullptr) {
    grid_->setGeometry(0, 36, width(), pages_->height() - 36 - 110);
    editPnl_->setGeometry(0, grid_->y() + grid_->height(), width(), 110);
  }
}

// Cancel, Escape and the close button arrive here with a result other than Accepted and need the
// editor's consent. If the question ends in an error, mayClose stays false and the dialog stays
// open.
void TMultiForm::done(int result) {
  if (result == Accepted) return QDialog::done(result);
  bool mayClose = false;
  forms::Guarded([&] { mayClose = editor_->FormCloseQuery(); });
  // A dialog that has closed in the meantime is not finished a second time.
  if (mayClose && isVisible()) QDialog::done(result);
}

// Calls the base class directly, so no question about saving follows an accepted Ok.
void TMultiForm::CloseWithOk() { QDialog::done(Accepted); }

// isAncestorOf stops at window borders, so a message box that belongs to the dialog does not count
// as inside.
bool TMultiForm::Inside(const QWidget* widget) const {
  return widget != nullptr && (widget == this || isAncestorOf(widget));
}

// Gives -1 for a widget that is not in the array, including null, so callers can test and use the
// index in one step.
int TMultiForm::IndexIn(const QObject* widget, const auto& widgets) const {
  const auto at = std::ranges::find(widgets, widget);
  return at == widgets.end() ? -1 : static_cast<int>(at - widgets.begin());
}

// The editor hears of focus moves between this dialog's controls, as its
// Enter and Exit handlers; a message box in between is no move.
void TMultiForm::FocusMoved(QWidget*, QWidget* to) {
  // lastFocus_ is kept while the focus is elsewhere, so coming back to the same control is no
  // move. It also drops the second report when SetFocus calls here after Qt's own signal.
  if (!Inside(to) || to == lastFocus_) return;
  QWidget* from = lastFocus_;
  // Set before the handlers run: one that calls SetFocus comes back into this method, and
  // GridFocused must already give the new control.
  lastFocus_ = to;
  const bool wasInGroup = from != nullptr && commandGbo_->isAncestorOf(from);
  const bool isInGroup = commandGbo_->isAncestorOf(to);
  forms::Guarded([&] {
    // Exit handlers run before Enter handlers, as both share the saved values in the editor. The
    // command list is left before its group and entered after it.
    if (from == commandCbo_) editor_->CommandListExit();
    if (wasInGroup && !isInGroup) editor_->CommandGroupExit();
    if (from == nameEdit_) editor_->NameExit();
    if (const int row = IndexIn(from, inputLists_); row >= 0) editor_->InputListExit(row);
    if (const int row = IndexIn(from, inputSpins_); row >= 0) editor_->InputSpinExit(row);
    if (!wasInGroup && isInGroup) editor_->CommandGroupEnter();
    if (to == commandCbo_) editor_->CommandListEnter();
    if (to == grid_) editor_->GridEnter();
    if (to == nameEdit_) editor_->NameEnter();
    if (const int row = IndexIn(to, inputLists_); row >= 0) editor_->InputListEnter(row);
    if (const int row = IndexIn(to, inputSpins_); row >= 0) editor_->InputSpinEnter(row);
  });
}

bool TMultiForm::eventFilter(QObject* watched, QEvent* event) {
  // The filter sits on the application and sees the events of other windows too, so those are
  // passed on. The type check must come first for the cast to hold.
  if (!watched->isWidgetType() || !Inside(static_cast<QWidget*>(watched))) return QDialog::eventFilter(watched, event);
  if (busy_ && IsInput(*event)) return true;
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  // If the handler fails, this stays false and the key goes on to its control.
  bool handled = false;
  forms::Guarded([&] { handled = KeyPressed(watched, static_cast<const QKeyEvent&>(*event)); });
  return handled || QDialog::eventFilter(watched, event);
}

// The dialog sees the keys before its controls.
bool TMultiForm::KeyPressed(QObject* watched, const QKeyEvent& key) {
  const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
  const bool control = (key.modifiers() & Qt::ControlModifier) != 0;
  if (control && (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)) {
    const int step = key.key() == Qt::Key_Backtab || (key.modifiers() & Qt::ShiftModifier) != 0 ? -1 : 1;
    // Adding the count keeps the sum from going below zero: from tab 0 of 2, a step back gives (0
    // - 1 + 2) % 2 = 1.
    tabSet_->setCurrentIndex((tabSet_->currentIndex() + step + tabSet_->count()) % tabSet_->count());
    return true;
  }
  const bool panelField = watched == commandCbo_ || IndexIn(watched, valueEdits_) >= 0;
  if (panelField && enter) {
    editor_->PanelEnterKey();
    return true;
  }
  // Taken here because a Qt dialog would otherwise treat Escape as Cancel and close.
  if (panelField && key.key() == Qt::Key_Escape) {
    editor_->PanelEscapeKey();
    return true;
  }
  // Swallowed without effect, so Enter in a spin edit does not travel on to the dialog.
  if (enter && IndexIn(watched, inputSpins_) >= 0) return true;
  for (const bool trigger : {false, true}) {
    if (const int signal = IndexIn(watched, trigger ? triggerChecks_ : inputChecks_); signal >= 0 && enter) {
      editor_->SignalEnter(signal, trigger);
      return true;
    }
  }
  // The remaining keys have a meaning in the grid alone; elsewhere Ctrl+C, Ctrl+V and Delete keep
  // their usual text editing role.
  if (watched != grid_) return false;
  using K = TMultiEditor::GridKey;
  std::optional<K> gridKey;
  if (control && key.key() == Qt::Key_C) gridKey = K::Copy;
  if (control && key.key() == Qt::Key_V) gridKey = K::Paste;
  if (key.key() == Qt::Key_Delete) gridKey = K::Delete;
  if (enter) gridKey = K::Enter;
  if (gridKey) editor_->GridKeyDown(*gridKey);
  return gridKey.has_value();
}

void TMultiForm::Print() {
  // Without a parent window the title in the printout stays empty.
  const QWidget* mainWindow = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  const TMultiPrintTexts texts{mainWindow != nullptr ? mainWindow->windowTitle().toStdString() : "",
                               VersionTexts(*editor_),
                               QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString(),
                               kHomepage};
  PrintMultiTable(*editor_, texts);
}

void TMultiForm::ResetGrid(int rows, int cols) {
  grid_->clearSelection();
  // Emptying the grid first drops the old sections, so the new ones start at default size instead
  // of keeping the last table's heights and widths.
  grid_->setRowCount(0);
  grid_->setColumnCount(0);
  grid_->setRowCount(rows - 1);
  grid_->setColumnCount(cols - 1);
  grid_->Refresh();
}

void TMultiForm::InsertGridRow(int row) {
  // The editor's grid row 5 is row 4 here, as the header is not a row of the Qt table.
  grid_->insertRow(row - 1);
  // Sizes the new section explicitly; the others keep theirs.
  grid_->verticalHeader()->resizeSection(row - 1, TMultiEditor::kDefaultRowHeight);
  grid_->Refresh();
}

void TMultiForm::RemoveGridRow(int row) {
  grid_->removeRow(row - 1);
  grid_->Refresh();
}

void TMultiForm::InsertGridColumn(int col) {
  grid_->insertColumn(col - 1);
  grid_->horizontalHeader()->resizeSection(col - 1, TMultiEditor::kDefaultColWidth);
  grid_->Refresh();
}

void TMultiForm::RemoveGridColumn(int col) {
  grid_->removeColumn(col - 1);
  grid_->Refresh();
}

void TMultiForm::SetRowHeight(int row, int height) {
  // A row the grid does not have is ignored.
  if (row >= 1 && row <= grid_->rowCount()) grid_->verticalHeader()->resizeSection(row - 1, height);
}

int TMultiForm::TextHeight() { return QFontMetrics(grid_->font()).height(); }

void TMultiForm::RepaintGrid() { grid_->Refresh(); }

void TMultiForm::ScrollToLastRow() { grid_->scrollToBottom(); }

// Returns a range in the editor's numbering, and one that is not empty: without a selection it is
// the current cell. Qt may report a selection in several pieces, so the result is the rectangle
// around them.
TGridRect TMultiForm::Selection() const {
  const auto ranges = grid_->selectedRanges();
  if (ranges.isEmpty()) {
    const TGridCell current = CurrentCell();
    return {current.Col, current.Row, current.Col, current.Row};
  }
  TGridRect rect{ranges[0].leftColumn() + 1, ranges[0].topRow() + 1, ranges[0].rightColumn() + 1,
                 ranges[0].bottomRow() + 1};
  for (const auto& range : ranges) {
    rect.Left = std::min(rect.Left, range.leftColumn() + 1);
    rect.Top = std::min(rect.Top, range.topRow() + 1);
    rect.Right = std::max(rect.Right, range.rightColumn() + 1);
    rect.Bottom = std::max(rect.Bottom, range.bottomRow() + 1);
  }
  return rect;
}

TGridCell TMultiForm::CurrentCell() const {
  const QModelIndex index = grid_->currentIndex();
  // The default is cell (1, 1), so callers need no case for a grid without a current cell.
  if (!index.isValid()) return {};
  return {index.column() + 1, index.row() + 1};
}

void TMultiForm::SetSelection(const TGridRect& selection, const TGridCell& current) {
  // NoUpdate moves the current cell without touching the selection, which is then cleared and set
  // on its own. The range takes top, left, bottom, right.
  grid_->setCurrentCell(current.Row - 1, current.Col - 1, QItemSelectionModel::NoUpdate);
  grid_->clearSelection();
  grid_->setRangeSelected({selection.Top - 1, selection.Left - 1, selection.Bottom - 1, selection.Right - 1}, true);
}

void TMultiForm::SetFocus(TFocusTarget target) {
  QWidget* widget = grid_;
  switch (target) {
    case TFocusTarget::Grid: break;
    case TFocusTarget::CommandList: widget = commandCbo_; break;
    case TFocusTarget::Value1: widget = valueEdits_[0]; break;
    case TFocusTarget::Value2: widget = valueEdits_[1]; break;
    case TFocusTarget::Value3: widget = valueEdits_[2]; break;
  }
  widget->setFocus();
  // A dialog that is not the active window gets no focus event: the
  // editor hears of the move here.
  FocusMoved(nullptr, widget);
}

// Asks lastFocus_ rather than Qt, so the answer also holds while the dialog is not the active
// window.
bool TMultiForm::GridFocused() const { return lastFocus_ == grid_; }

bool TMultiForm::StateTableShown() const { return pages_->currentIndex() == 1; }

std::string TMultiForm::ValueText(int k) const { return valueEdits_.at(k)->text().toStdString(); }

void TMultiForm::SetValueText(int k, const std::string& text) { valueEdits_.at(k)->setText(Text(text)); }

void TMultiForm::SelectValueText(int k) { valueEdits_.at(k)->selectAll(); }

// Measured in the group's font, which its labels inherit, so the editor's layout matches what is
// drawn.
int TMultiForm::TextWidth(const std::string& text) { return QFontMetrics(commandGbo_->font()).horizontalAdvance(Text(text)); }

TPanelMetrics TMultiForm::PanelMetrics() {
  return {commandCbo_->x(), commandCbo_->width(), kEditWidth};
}

// Copies the editor's panel state to the widgets. The texts of the value edits are left alone, as
// they are held here while the user types.
void TMultiForm::PanelChanged() {
  const TCellPanel& panel = editor_->Panel();
  editPnl_->setEnabled(panel.Enabled);
  commandGbo_->setTitle(Text(panel.Caption));
  QStringList commands;
  for (const std::string& command : panel.Commands) commands << Text(command);
  QStringList shown;
  for (int i = 0; i < commandCbo_->count(); ++i) shown << commandCbo_->itemText(i);
  // The list is refilled just when its texts differ, so repeated calls for the same drive type
  // leave it in place.
  if (shown != commands) {
    commandCbo_->clear();
    commandCbo_->addItems(commands);
  }
  // An index of -1 shows an empty choice. Setting it here does not emit activated, so the editor
  // is not called back.
  commandCbo_->setCurrentIndex(panel.CommandIndex);
  commandCbo_->setEnabled(panel.CommandEnabled);
  for (int k = 0; k < 3; ++k) {
    const TValueRow& row = panel.Rows[k];
    for (QWidget* widget : std::initializer_list<QWidget*>{valueLabels_[k], valueEdits_[k], valueUnits_[k]}) {
      widget->setVisible(row.Shown);
    }
    valueLabels_[k]->setText(Text(row.Label));
    valueUnits_[k]->setText(Text(row.Unit));
    valueLabels_[k]->setGeometry(row.LabelLeft, row.LabelTop, TextWidth(row.Label) + 2, 18);
    valueEdits_[k]->setGeometry(row.EditLeft, row.EditTop, kEditWidth, 24);
    valueUnits_[k]->setGeometry(row.UnitLeft, row.UnitTop, TextWidth(row.Unit) + 2, 18);
  }
  commandGbo_->setFixedWidth(panel.GroupWidth);
  // The editor gives the offset from the command group's left edge, so the group's own position is
  // added.
  upCancGbo_->setGeometry(commandGbo_->x() + panel.UpdateCancelLeft, commandGbo_->y(), 100, commandGbo_->height());
  // Stands 30 pixels below the top of the first value edit: an EditTop of 16 puts it at 46.
  takePosSpb_->setGeometry(panel.Rows[0].EditLeft, panel.Rows[0].EditTop + 30, 30, 26);
  takePosSpb_->setVisible(panel.TakePositionVisible);
  takePosSpb_->setEnabled(panel.TakePositionEnabled);
  updateBtn_->setEnabled(panel.UpdateCancelEnabled);
  canBtn_->setEnabled(panel.UpdateCancelEnabled);
}

void TMultiForm::SettingsChanged() {
  syncing_ = true;
  nameEdit_->setText(Text(editor_->Name()));
  for (int i = 0; i < 4; ++i) {
    const TSignal& signal = editor_->Signals()[i];
    inputChecks_[i]->setChecked(signal.Input);
    triggerChecks_[i]->setChecked(signal.Trigger);
    triggerChecks_[i]->setEnabled(signal.TriggerEnabled);
  }
  for (int i = 0; i < 16; ++i) {
    const TInputRow& row = editor_->InputRows()[i];
    inputLists_[i]->setCurrentIndex(row.Item);
    inputLists_[i]->setEnabled(row.Enabled);
    // The maximum goes first, or the spin box would cut the value to the old one: with a maximum
    // of 3, target 8 would show as 3. A maximum below 0 is raised to 0.
    inputSpins_[i]->setMaximum(std::max(row.SpinMax, 0));
    inputSpins_[i]->setValue(row.Spin);
    inputSpins_[i]->setVisible(row.SpinVisible);
    inputSpins_[i]->setEnabled(row.SpinEnabled);
  }
  syncing_ = false;
}

void TMultiForm::ButtonsChanged() {
  const TStructureButtons& buttons = editor_->Buttons();
  const std::array<bool, 6> enabled{buttons.AddState,  buttons.InsertState,  buttons.RemoveState,
                                    buttons.AddColumn, buttons.InsertColumn, buttons.RemoveColumn};
  // Copy and Paste, the last two buttons, are not switched and stay enabled.
  for (int i = 0; i < 6; ++i) structureButtons_[i]->setEnabled(enabled[i]);
}

std::optional<TColumnChoice> TMultiForm::AskColumn(const TColumnQuestion& question) {
  return setColHead_->Ask(question);
}

// Input is held back rather than the controls disabled, so that the focus
// stays where it is.
void TMultiForm::SetBusy(bool busy) { busy_ = busy; }

}  // namespace dalu::curves
