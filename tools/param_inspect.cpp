/*
 * Builds the inspector's controls, lays them out and passes clicks, keys and edits on to the
 * model. The model answers through the view methods: ShowState copies its fields into the
 * controls, ShowBusy locks the panels, FocusList and FocusEdit move the keyboard. The list boxes
 * hold only empty rows; the delegate draws their text from the model's lines. A layout can change
 * the number of lists and so make the model read again, which is why FormResize waits on a timer
 * while the model works. BuildControls has to run before the model's first fill, because that fill
 * already calls back into the controls.
 */
#include "tools/param_inspect.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include "platform/forms/prompts.h"
#include "tools/ole_printer.h"
#include "tools/parameter_printer.h"
#include "tools/show_failure.h"
#include "tools/tool_glyphs.h"
#include "tools/tuning_form.h"

namespace dalu::tools {
namespace {

constexpr int kSpeedPanelHeight = 25;
constexpr int kButtonPanelWidth = 25;
constexpr int kVarPanelHeight = 28;
constexpr int kPathPanelHeight = 17;
constexpr int kListGap = 3;
constexpr int kItemHeight = 16;
// Letters up to 13 pixels high keep rows of kItemHeight; BuildControls gives taller ones rows of
// their own height plus 3.
constexpr int kTallLetter = 13;

QFrame* Panel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  return panel;
}

// The top of 3 and the height of 22 leave 3 pixels below the label in the edit panel, which is 28
// high.
QLabel* FieldLabel(QWidget* parent, const char* name, int left, int width) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  label->setGeometry(left, 3, width, 22);
  label->setIndent(2);
  return label;
}

}  // namespace

// Paints a list's lines from what the model read for them.
class TMdiParamInspect::ListDelegate : public QStyledItemDelegate {
public:
  // The window is the QObject parent and deletes the delegate. setItemDelegate takes no ownership,
  // and one delegate serves all the list boxes.
  explicit ListDelegate(TMdiParamInspect& window) : QStyledItemDelegate(&window), window_(window) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int list = window_.ListIndex(option.widget);
    // MatchListBoxes adds boxes before it tells the model the new count, so a box can briefly have
    // no list in the model. The row is checked too, since rows and lines are matched only in
    // ShowState.
    if (list < 0 || list >= window_.model_.ListCount()) return;
    const std::vector<TInspectorLine>& lines = window_.model_.Lines(list);
    if (index.row() < 0 || index.row() >= static_cast<int>(lines.size())) return;
    // Painter settings changed by DrawItem must not carry over to the next row, which is drawn
    // with the same painter.
    painter->save();
    window_.parameterView_.DrawItem(*painter, option.rect, (option.state & QStyle::State_Selected) != 0,
                                    option.palette, lines[index.row()]);
    painter->restore();
  }
  // A width of 0 is enough, since the list view stretches its rows to the viewport; only the
  // height counts.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {0, window_.itemHeight_};
  }

private:
  TMdiParamInspect& window_;
};

TMdiParamInspect::TMdiParamInspect(QWidget* owner, const shell::TMdiChildParams& params)
    : shell::TAbstractMdiChild(owner, params), model_(params.Services, BusyFlag(), *this) {
  setObjectName("MdiParamInspect");
  setWindowTitle("Parameter-Inspector");
  // Set before BuildControls, which derives the path font and the list font from the window's
  // font.
  QFont bold = font();
  bold.setPixelSize(13);
  bold.setBold(true);
  setFont(bold);
  resize(kClientWidth, kClientHeight);
  BuildControls();
  parameterView_.LoadBitmaps();
  printer_ = std::make_unique<TParameterPrinter>(model_);
  // An inspector without a controller has nothing to show: its creation
  // fails with the message.
  model_.InitInspector(params.FileName);
  setWindowTitle(QString::fromStdString(model_.Caption()));
  // Reached only if InitInspector did not throw, so no file can be imported or exported before the
  // tree exists.
  Button("ImportButton").setEnabled(true);
  Button("ExportButton").setEnabled(true);
  // Depends on the access masks, which InitInspector has just read.
  Button("OlePrintButton").setVisible(model_.OlePrintVisible());
  // No list box exists until this call: it creates them, and the model then reads the first lines
  // for them.
  FormResize();
}

TMdiParamInspect::~TMdiParamInspect() {
  // The tuning tool must not keep the services nor call back into a freed
  // window.
  if (TSetFFForm* tool = TuningTool(); tool != nullptr && tuningServices_ != nullptr) {
    // tuningServices_ is set only by BitBtn1Click, so a window that never opened the tool does not
    // touch the tool's services.
    tool->ForgetDeviceServices(tuningServices_);
  }
}

QToolButton* TMdiParamInspect::SpeedButton(const char* name, const char* hint, const QIcon& picture, int left) {
  auto* button = new QToolButton(speedPanel_);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setIcon(picture);
  // A click on a button must not take the keyboard from the list or the edit line.
  button->setFocusPolicy(Qt::NoFocus);
  // Callers step left by 24 while a button is 25 wide, so neighbours share a column: the button at
  // 24 starts on the last column of the one at 0.
  button->setGeometry(left, 0, kSpeedPanelHeight, kSpeedPanelHeight);
  return button;
}

void TMdiParamInspect::BuildControls() {
  speedPanel_ = Panel(this, "SpeedPanel");
  QToolButton* importButton = SpeedButton("ImportButton", "Import Configuration", OpenFileGlyph(), 0);
  QToolButton* exportButton = SpeedButton("ExportButton", "Export Configuration", SaveFileGlyph(), 24);
  QToolButton* check = SpeedButton("ConsistencyCheck", "Check Configuration", CheckGlyph(), 48);
  QToolButton* print = SpeedButton("PrintButton", "Print Configuration", PrintGlyph(), 72);
  QToolButton* tuning = SpeedButton("BitBtn1", "Show Tuning Tool", MotorMoveGlyph(0), 96);
  QToolButton* olePrint = SpeedButton("OlePrintButton", "", WordPrintGlyph(), 120);
  olePrint->hide();
  importButton->setEnabled(false);
  exportButton->setEnabled(false);
  connect(importButton, &QToolButton::clicked, this, [this] { model_.ImportButtonClick(); });
  connect(exportButton, &QToolButton::clicked, this, [this] { model_.ExportButtonClick(); });
  connect(check, &QToolButton::clicked, this, [this] { model_.ConsistencyCheckClick(); });
  connect(print, &QToolButton::clicked, this, [this] { printer_->PrintButtonClick(); });
  connect(tuning, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
  connect(olePrint, &QToolButton::clicked, this, [this] { ShowingFailure([this] { OlePrintButtoClick(model_); }); });

  buttonPanel_ = Panel(this, "ButtonPanel");
  goLeft_ = new QToolButton(buttonPanel_);
  goLeft_->setObjectName("GoLeft");
  goLeft_->setIcon(GoLeftGlyph());
  goRight_ = new QToolButton(buttonPanel_);
  goRight_->setObjectName("GoRight");
  goRight_->setIcon(GoRightGlyph());
  for (QToolButton* go : {goLeft_, goRight_}) {
    go->setFocusPolicy(Qt::NoFocus);
    go->setEnabled(false);
  }
  connect(goLeft_, &QToolButton::clicked, this, [this] { model_.GoLeftClick(); });
  connect(goRight_, &QToolButton::clicked, this, [this] { model_.GoRightClick(); });

  listBoxPanel_ = new QFrame(this);
  listBoxPanel_->setObjectName("ListBoxPanel");
  // Must exist before the first NewListBox, which hands it to the list.
  delegate_ = new ListDelegate(*this);

  varPanel_ = Panel(this, "VarPanel");
  varField_ = FieldLabel(varPanel_, "VarField", 0, 193);
  varEdit_ = new QLineEdit(varPanel_);
  varEdit_->setObjectName("VarEdit");
  // The same limit that the model's WriteValue checks again for texts.
  varEdit_->setMaxLength(TParamInspectModel::kMaxTextLength);
  varEdit_->setGeometry(193, 3, 89, 22);
  varEdit_->setEnabled(false);
  varEdit_->installEventFilter(this);
  // textEdited fires for the user's typing but not for setText, so ShowState can refill the line
  // without marking it as edited.
  connect(varEdit_, &QLineEdit::textEdited, this, [this] {
    model_.VarEditChange();
    updateButton_->setEnabled(model_.UpdateEnabled());
  });
  unitField_ = FieldLabel(varPanel_, "UnitField", 283, 90);
  updateButton_ = new QPushButton("Update", varPanel_);
  updateButton_->setObjectName("UpdateButton");
  updateButton_->setToolTip("Update Parameter");
  updateButton_->setGeometry(376, 2, 73, 24);
  updateButton_->setEnabled(false);
  connect(updateButton_, &QPushButton::clicked, this,
          [this] { model_.UpdateButtonClick(varEdit_->text().toStdString()); });

  pathPanel_ = new QLabel(this);
  pathPanel_->setObjectName("PathPanel");
  pathPanel_->setFrameShape(QFrame::Panel);
  pathPanel_->setFrameShadow(QFrame::Sunken);
  QFont pathFont = font();
  pathFont.setPixelSize(12);
  pathPanel_->setFont(pathFont);
  // A QLabel has no double-click signal, so eventFilter picks the event up.
  pathPanel_->installEventFilter(this);

  resizeTimer_ = new QTimer(this);
  // The timer repeats: if a tick finds the model still busy, the next one tries again.
  resizeTimer_->setInterval(kResizeDelayMs);
  connect(resizeTimer_, &QTimer::timeout, this, [this] { ResizeTimerTimer(); });

  // The lists' font and, from the height of its letters, their line height.
  QFont listFont = font();
  listFont.setBold(false);
  listFont.setPixelSize(11);
  listBoxPanel_->setFont(listFont);
  // A letter 9 pixels high gives rows of 16, one of 14 gives 17. The delegate reports this height
  // for each row.
  const int letterHeight = QFontMetrics(listFont).boundingRect('A').height();
  itemHeight_ = letterHeight > kTallLetter ? letterHeight + 3 : kItemHeight;
  // 376 and 73 are the left edge and width of the Update button. The sum, 25 + 376 + 73 + 10 =
  // 484, keeps it from being cut off.
  setMinimumWidth(kButtonPanelWidth + 376 + 73 + 10);
}

// The name must be one that BuildControls gave to a speed button, since the result is
// dereferenced. GoLeft and GoRight sit on another panel and are not found here.
QToolButton& TMdiParamInspect::Button(const char* name) const {
  return *speedPanel_->findChild<QToolButton*>(name);
}

void TMdiParamInspect::resizeEvent(QResizeEvent* event) {
  shell::TAbstractMdiChild::resizeEvent(event);
  FormResize();
}

// Stacks the panels from both edges and gives the lists what remains. At 537 by 348, the path line
// starts at 331 and the edit panel at 303, which leaves 278 for the middle. While an operation
// runs nothing is moved, because a layout may delete list boxes and start a new read; the timer
// repeats the call later.
void TMdiParamInspect::FormResize() {
  if (model_.Working() || Busy()) {
    resizePending_ = true;
    resizeTimer_->start();
    return;
  }
  // Keeps input out while the number of list boxes and the model's count may differ.
  InspectorBusy busy(model_);
  const int bottom = height() - kPathPanelHeight;
  speedPanel_->setGeometry(0, 0, width(), kSpeedPanelHeight);
  pathPanel_->setGeometry(0, bottom, width(), kPathPanelHeight);
  varPanel_->setGeometry(0, bottom - kVarPanelHeight, width(), kVarPanelHeight);
  const int middle = bottom - kVarPanelHeight - kSpeedPanelHeight;
  buttonPanel_->setGeometry(0, kSpeedPanelHeight, kButtonPanelWidth, middle);
  listBoxPanel_->setGeometry(kButtonPanelWidth, kSpeedPanelHeight, width() - kButtonPanelWidth, middle);
  goLeft_->setGeometry(0, 0, kButtonPanelWidth, middle / 2);
  // Takes the odd pixel: a middle of 279 is split into 139 and 140.
  goRight_->setGeometry(0, middle / 2, kButtonPanelWidth, middle - middle / 2);
  MatchListBoxes();
  PlaceListBoxes();
}

// Several resizes during one operation end in a single layout at the latest size. The flag is
// cleared before FormResize, which sets it again if it has to wait once more.
void TMdiParamInspect::ResizeTimerTimer() {
  if (!resizePending_ || model_.Working() || Busy()) return;
  resizeTimer_->stop();
  resizePending_ = false;
  FormResize();
}

QListWidget* TMdiParamInspect::NewListBox() {
  auto* list = new QListWidget(listBoxPanel_);
  list->setItemDelegate(delegate_);
  list->setUniformItemSizes(true);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The filter sees keys before the list does, so paging and Enter can be taken from its own
  // navigation.
  list->installEventFilter(this);
  // The index is looked up at the click, not captured, so it is right for the lists present at
  // that moment.
  connect(list, &QListWidget::clicked, this,
          [this, list](const QModelIndex& index) { model_.ListBoxClick(ListIndex(list), index.row()); });
  connect(list, &QListWidget::doubleClicked, this,
          [this, list](const QModelIndex& index) { model_.ListBoxDblClick(ListIndex(list), index.row()); });
  // A child added to a panel that is already visible stays hidden until it is shown.
  list->show();
  return list;
}

// The division rounds down; PlaceListBoxes spreads the rest over the lists. A panel narrower than
// one list gets none.
void TMdiParamInspect::MatchListBoxes() {
  const int wanted = listBoxPanel_->width() / TParamInspectModel::kListWidth;
  if (wanted == static_cast<int>(listBoxes_.size())) return;
  while (static_cast<int>(listBoxes_.size()) < wanted) listBoxes_.push_back(NewListBox());
  // Boxes go from the right end, so the indices of the others stay valid.
  while (static_cast<int>(listBoxes_.size()) > wanted) {
    delete listBoxes_.back();
    listBoxes_.pop_back();
  }
  // Comes after the boxes are matched, because SetListCount fills the lists and calls ShowState,
  // which writes into these boxes.
  ShowingFailure([&] { model_.SetListCount(wanted); });
}

// With three lists in 512 pixels the step is 170: they start at 0, 170 and 340 and are 167, 167
// and 170 wide, as only the last has no gap after it.
void TMdiParamInspect::PlaceListBoxes() {
  const int count = static_cast<int>(listBoxes_.size());
  if (count == 0) return;
  const int step = listBoxPanel_->width() / count;
  for (int i = 0; i < count; ++i) {
    const int gap = i == count - 1 ? 0 : kListGap;
    listBoxes_[i]->setGeometry(step * i, 0, step - gap, listBoxPanel_->height());
  }
}

// Accepts a list box or its viewport, the child widget that Qt paints the rows on. Anything else
// gives -1.
int TMdiParamInspect::ListIndex(const QObject* list) const {
  for (int i = 0; i < static_cast<int>(listBoxes_.size()); ++i) {
    if (listBoxes_[i] == list || listBoxes_[i]->viewport() == list) return i;
  }
  return -1;
}

// The path line stays enabled, so its text can still be copied. Disabling a panel also takes the
// focus from its widgets, so the model has to set it again after an operation.
void TMdiParamInspect::ShowBusy(bool busy) {
  for (QWidget* panel : {static_cast<QWidget*>(listBoxPanel_), static_cast<QWidget*>(speedPanel_),
                         static_cast<QWidget*>(varPanel_), static_cast<QWidget*>(buttonPanel_)}) {
    panel->setEnabled(!busy);
  }
  if (busy) {
    hourglass_.emplace();
  } else {
    hourglass_.reset();
  }
}

void TMdiParamInspect::ShowState() {
  for (int i = 0; i < static_cast<int>(listBoxes_.size()) && i < model_.ListCount(); ++i) {
    QListWidget& list = *listBoxes_[i];
    const int count = static_cast<int>(model_.Lines(i).size());
    // Adding rows and moving the current row here must not send the list's signals as if the user
    // had done it.
    const QSignalBlocker quiet(list);
    while (list.count() < count) list.addItem(QString());
    while (list.count() > count) delete list.takeItem(list.count() - 1);
    // A selection of -1 means none; the highlight is then cleared as well.
    list.setCurrentRow(model_.Selection(i));
    if (model_.Selection(i) < 0) list.clearSelection();
    // The items are empty strings and do not change when a value does, so the repaint has to be
    // requested.
    list.viewport()->update();
  }
  pathPanel_->setText(QString::fromStdString(model_.PathText()));
  varField_->setText(QString::fromStdString(model_.VarField()));
  varEdit_->setText(QString::fromStdString(model_.VarEdit()));
  varEdit_->setModified(false);
  unitField_->setText(QString::fromStdString(model_.UnitField()));
  // During a fill the panel is disabled; what is set here takes effect once ShowBusy enables it
  // again.
  varEdit_->setEnabled(model_.EditEnabled());
  updateButton_->setEnabled(model_.UpdateEnabled());
  goLeft_->setEnabled(model_.GoLeftEnabled());
  goRight_->setEnabled(model_.GoRightEnabled());
}

void TMdiParamInspect::FocusList(int list) {
  if (list >= 0 && list < static_cast<int>(listBoxes_.size())) listBoxes_[list]->setFocus();
}

void TMdiParamInspect::FocusEdit() {
  varEdit_->setFocus();
  // With the text selected, the first key typed replaces the old value.
  varEdit_->selectAll();
}

// Returning true swallows the event. Keys that neither the edit line nor a list claims go on to
// the widget itself.
bool TMdiParamInspect::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pathPanel_ && event->type() == QEvent::MouseButtonDblClick) {
    PathPanelDblClick();
    return true;
  }
  if (event->type() != QEvent::KeyPress) return shell::TAbstractMdiChild::eventFilter(watched, event);
  auto& key = static_cast<QKeyEvent&>(*event);
  if (watched == varEdit_) return VarEditKeyDown(key);
  const int list = ListIndex(watched);
  return list >= 0 && ListBoxKeyDown(list, key);
}

bool TMdiParamInspect::ListBoxKeyDown(int list, QKeyEvent& key) {
  const int index = listBoxes_[list]->currentRow();
  if (key.key() == Qt::Key_PageUp || key.key() == Qt::Key_PageDown) {
    model_.PageKey(list, index, key.key() == Qt::Key_PageUp);
    return true;
  }
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
    model_.EnterKey(list, index);
    return true;
  }
  // Ctrl must be the only modifier, so Ctrl+Shift+C is not a copy.
  if (key.modifiers() == Qt::ControlModifier && (key.key() == Qt::Key_C || key.key() == Qt::Key_V)) {
    if (key.key() == Qt::Key_C) {
      model_.CopyConfiguration();
    } else {
      model_.PasteConfiguration();
    }
    return true;
  }
  // Cursor keys have no text and are left to the list. Shift is allowed, for capital letters.
  const QString text = key.text();
  if (text.size() != 1 || key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  // toLatin1 gives 0 for a character outside Latin-1, which TypedKey refuses.
  if (!model_.TypedKey(text.at(0).toLatin1())) return false;
  varEdit_->setFocus();
  // Starts a new value with the typed character: pressing 7 on a list puts "7" in the edit line,
  // and the next digit is added behind it because the line now has the focus. setText sends no
  // textEdited, so VarEditChange is called by hand.
  varEdit_->setText(text);
  varEdit_->end(false);
  model_.VarEditChange();
  updateButton_->setEnabled(model_.UpdateEnabled());
  return true;
}

bool TMdiParamInspect::VarEditKeyDown(QKeyEvent& key) {
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
    // Enter obeys the button's state, but is swallowed either way.
    if (updateButton_->isEnabled()) model_.UpdateButtonClick(varEdit_->text().toStdString());
    return true;
  }
  if (key.key() == Qt::Key_Escape) {
    model_.EscapeInEdit();
    return true;
  }
  return false;
}

void TMdiParamInspect::BitBtn1Click() {
  TSetFFForm* tool = TuningTool();
  if (tool == nullptr) return forms::Beep();
  // Kept so that the destructor can withdraw the same services from the tool.
  tuningServices_ = &model_.DeviceServices();
  tool->SetDeviceServices(tuningServices_);
  // The tool calls this to have the shown values read again. The focus moves after FillList has
  // ended its busy state, as a disabled list cannot take it.
  tool->SetRefreshCallback([this] {
    ShowingFailure([this] { model_.FillList(); });
    model_.FocusDeepestList();
  });
  tool->show();
}

// The copied text includes the "Path: " prefix that FillList puts in front.
void TMdiParamInspect::PathPanelDblClick() { QApplication::clipboard()->setText(pathPanel_->text()); }

// A click on the form itself, not on one of its panels.
void TMdiParamInspect::mousePressEvent(QMouseEvent* event) {
  if (childAt(event->position().toPoint()) == nullptr) forms::Beep();
}

bool TMdiParamInspect::FormCloseQuery() { return model_.FormCloseQuery(); }


}  // namespace dalu::tools
