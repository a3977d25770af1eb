/*
 * Shows two curve lists, the buttons and the status memo in one fixed-size window and leaves the
 * decisions to a TCurveInspector. Input flows from Qt signals and the event filter into the model;
 * view methods such as ListsChanged and ButtonsChanged read its state back into the widgets. List
 * items stay empty: their number and selection follow the model, and the row delegate fetches the
 * texts at each paint. The syncing_ flag keeps the form's own changes from returning to the model
 * as user input.
 */
#include "curves/curve_form.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>

#include "curves/button_glyph.h"
#include "curves/curve_section.h"
#include "parameters/device_services.h"
#include "platform/forms/exception_barrier.h"

namespace dalu::curves {

namespace {

using B = TInspectorButton;
using L = TInspectorList;

std::uint32_t flashBase = 0x80000;

constexpr int kClientWidth = 702;
constexpr int kClientHeight = 365;
// Widths of the first four columns, 260 in sum; in a 320 pixel header the stretched last column
// gets the other 60.
constexpr std::array<int, 4> kSectionWidths{30, 90, 75, 65};

struct TButtonSpec {
  B button;
  const char* name;
  const char* hint;
  const char* glyph;  // drawn as the button's picture
  int x, y;
};

constexpr TButtonSpec kButtons[] = {
    {B::Upload, "UploadButton", "Upload Curves from Controller", "\u21e7", 8, 248},
    {B::Open, "OpenButton", "Load Curves from File", "\u25a4", 44, 248},
    {B::Create, "CreateButton", "Create Curve", "\u223f", 80, 248},
    {B::CreateMulti, "CreateMulti", "Create MT Table", "\u25a6", 116, 248},
    {B::Edit, "EditButton", "Edit Selected Curve", "\u270e", 152, 248},
    {B::Join, "JoinButton", "Join Selected Curves", "\u2295", 188, 248},
    {B::MoveUp, "MoveUpButton", "Move Selected Curves Up", "\u25b2", 337, 60},
    {B::MoveDown, "MoveDownButton", "Move Selected Curves Down", "\u25bc", 337, 96},
    {B::MoveRight, "MoveRightButton", "Move Selected Curves Right", "\u25b6", 337, 148},
    {B::MoveLeft, "MoveLeftButton", "Move Selected Curves Left", "\u25c0", 337, 184},
    {B::Save, "SaveButton", "Save Curves to File", "\u21a7", 374, 248},
    {B::Download, "DownloadButton", "Download Curves to Controller", "\u21e9", 410, 248},
};

TKeyState KeyStateOf(const QKeyEvent& event) {
  TKeyState state;
  state.ctrl = event.modifiers() & Qt::ControlModifier;
  state.shift = event.modifiers() & Qt::ShiftModifier;
  state.alt = event.modifiers() & Qt::AltModifier;
  switch (event.key()) {
    case Qt::Key_Up: state.key = TInspectorKey::Up; break;
    case Qt::Key_Down: state.key = TInspectorKey::Down; break;
    case Qt::Key_Left: state.key = TInspectorKey::Left; break;
    case Qt::Key_Right: state.key = TInspectorKey::Right; break;
    case Qt::Key_Delete: state.key = TInspectorKey::Delete; break;
    case Qt::Key_Insert: state.key = TInspectorKey::Insert; break;
    case Qt::Key_C: state.key = TInspectorKey::C; break;
    case Qt::Key_V: state.key = TInspectorKey::V; break;
    default:
      // Works by offset, so Digit1 to Digit8 must be consecutive in TInspectorKey: Key_3 gives
      // Digit1 + 2. Other keys leave the state's initial key.
      if (event.key() >= Qt::Key_1 && event.key() <= Qt::Key_8) {
        state.key = static_cast<TInspectorKey>(static_cast<int>(TInspectorKey::Digit1) + event.key() - Qt::Key_1);
      }
  }
  return state;
}

// Paints one row of a list in the columns of its header.
class TCurveRowDelegate : public QStyledItemDelegate {
public:
  TCurveRowDelegate(TCurveInspector& model, L list, QHeaderView& header, QObject* parent)
      : QStyledItemDelegate(parent), model_(model), list_(list), header_(header) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
    const auto texts = model_.RowTexts(list_, index.row());
    // With the default widths and a row starting at 0, the columns begin at 2, 32, 122, 197 and
    // 262. The last one takes what the row has left, not the header's width.
    int x = option.rect.left() + 2;
    for (int column = 0; column < 5; ++column) {
      const int width = column < 4 ? header_.sectionSize(column) : option.rect.right() - x;
      painter->drawText(QRect(x, option.rect.top(), width - 2, option.rect.height()), Qt::AlignVCenter,
                        QString::fromStdString(texts[column]));
      x += width;
    }
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), std::max(14, QFontMetrics(option.font).height())};
  }

private:
  TCurveInspector& model_;
  L list_;
  QHeaderView& header_;
};

QHeaderView* MakeHeader(QWidget* parent, const char* name) {
  auto* header = new QHeaderView(Qt::Horizontal, parent);
  header->setObjectName(name);
  auto* sections = new QStandardItemModel(0, 5, header);
  const char* titles[] = {"No.", "Name", "Drive Type", "Samples", "Time [ms]"};
  for (int i = 0; i < 5; ++i) sections->setHorizontalHeaderItem(i, new QStandardItem(titles[i]));
  header->setModel(sections);
  for (int i = 0; i < 4; ++i) header->resizeSection(i, kSectionWidths[i]);
  header->setStretchLastSection(true);
  header->setSectionsClickable(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Narrow sections as the window's: the headings in the lists' small font.
  header->setStyleSheet("QHeaderView::section { padding: 0px 2px; font-size: 11px; }");
  return header;
}

}  // namespace

// Affects only forms created afterwards: the constructor reads flashBase once, when it hands the
// section address to the model.
void TMdiCurveForm::SetFlashBase(std::uint32_t base) { flashBase = base; }

TMdiCurveForm::TMdiCurveForm(QWidget* owner, const shell::TMdiChildParams& params)
    : TAbstractMdiChild(owner, params) {
  setWindowTitle("Curve-Inspector");
  setFixedSize(kClientWidth, kClientHeight);
  TCurveInspectorView& view = *this;
  // Must come before BuildLists, whose delegates bind to *model_.
  model_ = std::make_unique<TCurveInspector>(view, Services(), GetCurveSectionAddress(flashBase), BusyFlag());
  BuildLists();
  BuildButtons();
  WriteToMemo("Ready");
  model_->UpdateCurveButtons();
  model_->UpdateDownloadButtons();
}

TMdiCurveForm::~TMdiCurveForm() = default;

void TMdiCurveForm::BuildLists() {
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  const auto label = [this](const char* text, int x, int y) {
    auto* caption = new QLabel(text, this);
    caption->move(x, y);
  };
  label("Curve Window", 8, 2);
  label("Download Window", 374, 2);
  label("Status", 8, 284);
  curveHeader_ = MakeHeader(this, "CurveHeader");
  saveHeader_ = MakeHeader(this, "SaveHeader");
  curveHeader_->setGeometry(8, 20, 320, 20);
  saveHeader_->setGeometry(374, 20, 320, 20);
  curveBox_ = new QListWidget(this);
  saveBox_ = new QListWidget(this);
  curveBox_->setObjectName("CurveBox");
  saveBox_->setObjectName("SaveBox");
  for (auto [box, list, header] : {std::tuple{curveBox_, L::Curves, curveHeader_}, std::tuple{saveBox_, L::Download, saveHeader_}}) {
    box->setFont(font);
    box->setSelectionMode(QAbstractItemView::ExtendedSelection);
    box->setUniformItemSizes(true);
    box->setItemDelegate(new TCurveRowDelegate(*model_, list, *header, box));
    // Keys arrive at the box itself but mouse events at its viewport, so both are filtered; ListOf
    // maps either back to the list.
    box->installEventFilter(this);
    box->viewport()->installEventFilter(this);
    connect(box, &QListWidget::itemSelectionChanged, this, [this, list = list] { SelectionChanged(list); });
    // The row is -1 when no row is current. Changes caused by SyncList are dropped, so the model
    // keeps its own focused line.
    connect(box, &QListWidget::currentRowChanged, this, [this, list = list](int row) {
      if (!syncing_) model_->SetFocusedLine(list, row);
    });
    connect(box, &QListWidget::itemDoubleClicked, this, [this, list = list] {
      // Qt does not support exceptions leaving a slot, so this action of the model runs inside
      // forms::Guarded.
      forms::Guarded([&] { list == L::Curves ? model_->CurveBoxDblClick() : model_->SaveBoxDblClick(); });
    });
    // The delegate reads the column widths while painting, so a resized heading has to repaint the
    // rows.
    connect(header, &QHeaderView::sectionResized, box->viewport(), qOverload<>(&QWidget::update));
  }
  curveBox_->setGeometry(8, 40, 320, 202);
  saveBox_->setGeometry(374, 40, 320, 202);
  statusMemo_ = new QPlainTextEdit(this);
  statusMemo_->setObjectName("StatusMemo");
  statusMemo_->setReadOnly(true);
  statusMemo_->setFont(font);
  statusMemo_->setGeometry(8, 300, 686, 58);
}

void TMdiCurveForm::BuildButtons() {
  for (const TButtonSpec& entry : kButtons) {
    auto* button = new QToolButton(this);
    button->setObjectName(entry.name);
    button->setToolTip(entry.hint);
    button->setIcon(ButtonGlyph(entry.glyph));
    button->setIconSize({22, 22});
    button->setGeometry(entry.x, entry.y, 32, 30);
    // A click leaves the keyboard focus in the list, so the list's keys go on working after it.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, b = entry.button] { forms::Guarded([&] { model_->Click(b); }); });
    buttons_[static_cast<int>(entry.button)] = button;
  }
}

// Runs FormActivate at each show, not just the first, and after the base class has handled the
// event.
void TMdiCurveForm::showEvent(QShowEvent* event) {
  TAbstractMdiChild::showEvent(event);
  forms::Guarded([&] { model_->FormActivate(); });
}

bool TMdiCurveForm::FormCloseQuery() { return model_->FormCloseQuery(); }

QListWidget* TMdiCurveForm::BoxOf(L list) const { return list == L::Curves ? curveBox_ : saveBox_; }

L TMdiCurveForm::ListOf(QObject* object) const {
  if (object == curveBox_ || object == curveBox_->viewport()) return L::Curves;
  if (object == saveBox_ || object == saveBox_->viewport()) return L::Download;
  return L::None;
}

// Runs before the list handles the event itself. FormKeyDown gets a key first; if it takes the
// key, neither ListKeyDown nor the list sees it. Where consumed stays false the event goes on, so
// arrows the form did not take still move the list's selection.
bool TMdiCurveForm::eventFilter(QObject* watched, QEvent* event) {
  const L list = ListOf(watched);
  if (list == L::None) return TAbstractMdiChild::eventFilter(watched, event);
  bool consumed = false;
  forms::Guarded([&] {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const TKeyState key = KeyStateOf(static_cast<QKeyEvent&>(*event));
        consumed = model_->FormKeyDown(key);
        if (consumed) break;
        model_->ListKeyDown(list, key);
        // Withheld even if the model did nothing with them, as the list would otherwise act on
        // Ctrl+C by itself and copy an item's empty text. A plain C still reaches the list.
        consumed = key.key == TInspectorKey::Delete || key.key == TInspectorKey::Insert ||
                   (key.ctrl && (key.key == TInspectorKey::C || key.key == TInspectorKey::V));
        break;
      }
      case QEvent::KeyRelease: model_->ListKeyUp(list); break;
      case QEvent::MouseButtonPress: model_->ListMouseDown(list); break;
      case QEvent::MouseButtonRelease: model_->ListMouseUp(list); break;
      default: break;
    }
  });
  return consumed;
}

// Copies the selected state of every row to the model, since the signal does not tell which rows
// changed, then asks for the button update belonging to that list.
void TMdiCurveForm::SelectionChanged(L list) {
  if (syncing_) return;
  QListWidget* box = BoxOf(list);
  for (int row = 0; row < box->count(); ++row) model_->SetSelected(list, row, box->item(row)->isSelected());
  list == L::Curves ? model_->UpdateCurveButtons() : model_->UpdateDownloadButtons();
}

// Carries the model's state to the widget, the reverse of SelectionChanged. Items hold no text, so
// they are added or removed at the end: going from 5 curves to 3 deletes rows 4 and 3, whichever
// curves went, and the selection is then set anew.
void TMdiCurveForm::SyncList(L list) {
  QListWidget* box = BoxOf(list);
  // Each setSelected can emit itemSelectionChanged at once; without the flag the half-applied
  // selection would be written back over the model's.
  syncing_ = true;
  while (box->count() > model_->Count(list)) delete box->takeItem(box->count() - 1);
  while (box->count() < model_->Count(list)) box->addItem(QString());
  for (int row = 0; row < box->count(); ++row) box->item(row)->setSelected(model_->IsSelected(list, row));
  syncing_ = false;
  // A changed curve text leaves the items as they were, so the repaint has to be asked for.
  box->viewport()->update();
}

void TMdiCurveForm::WriteToMemo(const std::string& line) { statusMemo_->appendPlainText(QString::fromStdString(line)); }

// Counts nested calls: on, on, off, off sets the cursor once and restores it at the last off. An
// off without an on is ignored, which keeps Qt's stack of override cursors balanced.
void TMdiCurveForm::SetHourglass(bool on) {
  if (on && hourglass_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!on && hourglass_ > 0 && --hourglass_ == 0) QApplication::restoreOverrideCursor();
}

void TMdiCurveForm::EnableForm(bool enabled) { setEnabled(enabled); }

void TMdiCurveForm::FocusList(L list) {
  if (list != L::None) BoxOf(list)->setFocus();
}

void TMdiCurveForm::ButtonsChanged() {
  for (int i = 0; i < static_cast<int>(B::Count); ++i) {
    if (buttons_[i] != nullptr) buttons_[i]->setEnabled(model_->Enabled(static_cast<B>(i)));
  }
  if (QToolButton* multi = ButtonOf(B::CreateMulti)) multi->setVisible(model_->CreateMultiVisible());
}

void TMdiCurveForm::ListsChanged() {
  // The model holds the form as its view before BuildLists has run, so a call may come while no
  // list exists yet.
  if (curveBox_ == nullptr) return;
  SyncList(L::Curves);
  SyncList(L::Download);
}

}  // namespace dalu::curves
