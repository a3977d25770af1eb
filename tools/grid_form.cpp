/*
 * Shows a TGridDocument in a grid with a tool panel and turns clicks, keys and file commands into
 * calls on it. The grid asks the document for its texts through callbacks; the document answers
 * back through OnValueShown, which draws one cell and lets pending events run, and OnRowChanged,
 * which repaints. Commands that add or remove rows or devices end in FitToDocument, which brings
 * the grid's size and the buttons into line with the document. Loading fills a second document
 * first, so the shown one changes only after a complete read.
 */
#include "tools/grid_form.h"

#include <filesystem>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "devicelink/device_interface.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/hourglass_cursor.h"
#include "platform/forms/message_pump.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/text_file.h"
#include "shell/device_box.h"
#include "shell/window_registry.h"
#include "tools/data_grid.h"
#include "tools/speed_button.h"
#include "tools/tool_errors.h"
#include "tools/tool_glyphs.h"
#include "tools/type_help_box.h"

namespace dalu::tools {
namespace {

// These two numbers must agree with the column constants of the document, which decides what each
// column holds.
constexpr int kTypeColumn = 3;
constexpr int kAccessColumn = 4;
constexpr int kRowHeight = 25;
constexpr int kDefaultColWidth = 80;
// The widths of columns 0 to 4; the device columns from 5 on take the default width.
constexpr int kFixedColumnWidths[] = {20, 100, 100, 50, 30};
constexpr const char* kNewCaption = "New grid";
constexpr const char* kNoFileName = "*.grd";

// The Read button acts on the release of any mouse button (only the left
// one reads), and needs to know which button and which modifiers.
class MouseUpButton : public QToolButton {
public:
  MouseUpButton(QWidget* parent, std::function<void(Qt::MouseButton, Qt::KeyboardModifiers)> onMouseUp)
      : QToolButton(parent), onMouseUp_(std::move(onMouseUp)) {}

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The base class goes first, so the button has finished its own click before a pass, which may
    // take long, begins.
    QToolButton::mouseReleaseEvent(event);
    const Qt::MouseButton button = event->button();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The callback runs inside Qt's event handling, which exceptions must not pass through; the
    // barrier stops them here.
    forms::Guarded([&] { onMouseUp_(button, modifiers); });
  }

private:
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers)> onMouseUp_;
};

// The hourglass and a disabled button for the length of a device pass.
class PassGuard {
public:
  // A disabled button cannot start its own pass again while pending events are handled between two
  // values.
  explicit PassGuard(QToolButton& button) : button_(button) { button_.setEnabled(false); }
  // The destructor also runs when the pass raises, so the button does not stay disabled.
  ~PassGuard() { button_.setEnabled(true); }
  PassGuard(const PassGuard&) = delete;
  PassGuard& operator=(const PassGuard&) = delete;

private:
  QToolButton& button_;
  // Lives as long as the guard, so the cursor changes back together with the button.
  forms::HourglassCursor hourglass_;
};

// The program's global form of that class when the start-up made one, else
// one for this showing.
template <class Form>
void ShowModal(const char* className, const std::function<void(Form&)>& show) {
  // The cast gives null both when no such form is registered and when it is of another class; in
  // either case the local form below is used.
  if (auto* global = dynamic_cast<Form*>(shell::TWindowRegistry::Global().GlobalForm(className))) return show(*global);
  Form local;
  show(local);
}

// The program's device box: the lines `fill` gives, the selected ones in
// the order of the list.
std::optional<std::vector<std::string>> ChooseInDeviceBox(
    const std::function<void(devicelink::ListBoxItems&)>& fill) {
  // Stays empty after Cancel. After OK it holds a list, which may have no lines, so callers can
  // tell "nothing selected" from "cancelled".
  std::optional<std::vector<std::string>> chosen;
  ShowModal<shell::TDeviceBox>("TDeviceBox", [&](shell::TDeviceBox& box) {
    QListWidget& list = box.DeviceList();
    // A global box keeps its lines from the showing before, so it is emptied before `fill` adds
    // the new ones.
    list.clear();
    // If `fill` raises, for example because no device interface is open, the box is not shown at
    // all.
    fill(box.DeviceItems());
    if (box.exec() != QDialog::Accepted) return;
    chosen.emplace();
    for (int row = 0; row < list.count(); ++row)
      if (list.item(row)->isSelected()) chosen->push_back(list.item(row)->text().toStdString());
  });
  return chosen;
}

forms::FileDialog GridFileDialog(const std::string& fileName) {
  forms::FileDialog dialog;
  dialog.filter = TMdiGridForm::kFileFilter;
  dialog.defaultExt = "grd";
  dialog.fileName = fileName.empty() ? kNoFileName : fileName;
  return dialog;
}

// Compares the files themselves, so two spellings of one path count as the same. With the error
// code a path that cannot be examined answers false instead of raising; a window without a file
// name matches nothing.
bool SameFile(const std::string& one, const std::string& other) {
  std::error_code error;
  return !other.empty() && std::filesystem::equivalent(one, other, error);
}

QString FileNameOnly(const std::string& path) {
  return QString::fromStdString(std::filesystem::path(path).filename().string());
}

}  // namespace

TMdiGridForm::TMdiGridForm(QWidget* owner, const shell::TMdiChildParams& params)
    : TAbstractMdiChild(owner, params), document_(devicelink::DeviceInterface.get(), ChooseInDeviceBox) {
  setWindowTitle(kNewCaption);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(CreateToolPanel());
  grid_ = new TDataGrid(this);
  layout->addWidget(grid_, 1);
  SetUpGrid();
  WireGridEvents();
  resize(450, 280);
  // Set last: resize and scroll events can arrive while the window is being built, and the
  // handlers that repaint the grid wait for this flag.
  created_ = true;
}

TMdiGridForm::~TMdiGridForm() = default;

QWidget* TMdiGridForm::CreateToolPanel() {
  auto* panel = new QWidget(this);
  QHBoxLayout* row = ToolPanelRow(panel);
  openSpeedBtn_ = SpeedButton(panel, OpenFileGlyph(), "Load from File", [this] { OpenSpeedBtnClick(); });
  saveSpeedBtn_ = SpeedButton(panel, SaveFileGlyph(), "Save to File", [this] { SaveGridFile(); });
  // Needs the mouse button and the modifier keys, because Shift changes which rows are read.
  speedBtnRead_ = new MouseUpButton(
      panel, [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers) { SpeedBtnReadMouseUp(button, modifiers); });
  ShapeSpeedButton(*speedBtnRead_, {}, "Update Read");
  speedBtnRead_->setText("R");
  speedBtnWrite_ = SpeedButton(panel, {}, "Update Write", [this] { SpeedBtnWriteClick(); });
  speedBtnWrite_->setText("W");
  cyclicUpdateSpdBt_ = new QToolButton(panel);
  ShapeSpeedButton(*cyclicUpdateSpdBt_, UpdateLoopGlyph(), "Update Loop");
  cyclicUpdateSpdBt_->setCheckable(true);
  // Also runs when DoUpdate or FormClose changes the button from code; it then sets the loop to
  // the state it already has.
  connect(cyclicUpdateSpdBt_, &QToolButton::toggled, this, [this](bool down) { document_.SetUpdateLoop(down); });
  addParSpBtn_ = SpeedButton(panel, AddRowGlyph(), "Add Parameter", [this] { AddParSpBtnClick(); });
  insParSpBtn_ = SpeedButton(panel, InsertRowGlyph(), "Insert Parameter", [this] { InsParSpBtnClick(); });
  delParSpBtn_ = SpeedButton(panel, RemoveRowGlyph(), "Delete Parameter", [this] { DelParSpBtnClick(); });
  addDevSpBtn_ = SpeedButton(panel, AddColumnGlyph(), "Add Device", [this] { AddDevSpBtnClick(); });
  insDevSpBtn_ = SpeedButton(panel, InsertColumnGlyph(), "Insert Device", [this] { InsDevSpBtnClick(); });
  delDevSpBtn_ = SpeedButton(panel, RemoveColumnGlyph(), "Delete Device", [this] { DelDevSpBtnClick(); });
  // The same state FitToDocument gives for a new document: one parameter, which must stay, and no
  // devices.
  for (QToolButton* button : {delParSpBtn_, insDevSpBtn_, delDevSpBtn_}) button->setEnabled(false);
  for (QToolButton* button : {openSpeedBtn_, saveSpeedBtn_, speedBtnRead_, speedBtnWrite_, cyclicUpdateSpdBt_})
    row->addWidget(button);
  row->addSpacing(12);
  row->addWidget(new QLabel("Parameter:", panel));
  for (QToolButton* button : {addParSpBtn_, insParSpBtn_, delParSpBtn_}) row->addWidget(button);
  row->addSpacing(12);
  row->addWidget(new QLabel("Device:", panel));
  for (QToolButton* button : {addDevSpBtn_, insDevSpBtn_, delDevSpBtn_}) row->addWidget(button);
  row->addStretch(1);
  return panel;
}

void TMdiGridForm::SetUpGrid() {
  // A new document gives five columns and two rows: the header and its one empty parameter.
  grid_->SetColCount(document_.ColCount());
  grid_->SetRowCount(document_.RowCount());
  grid_->SetDefaultColWidth(kDefaultColWidth);
  for (int col = 0; col < static_cast<int>(std::size(kFixedColumnWidths)); ++col)
    grid_->SetColWidth(col, kFixedColumnWidths[col]);
  grid_->SetDefaultRowHeight(kRowHeight);
  grid_->SetFixedColor(QColor(0xC0, 0xC0, 0xC0));
  grid_->SetEditing(true);
  grid_->SetColumnSizing(true);
  grid_->SetColumnMoving(true);
  grid_->SetRowMoving(true);
  grid_->SetTabs(true);
  grid_->SetFocusFrame(false);
  grid_->SetRangeSelect(true);
}

void TMdiGridForm::WireGridEvents() {
  TDataGridEvents& events = grid_->Events();
  events.OnGetCellText = [this](int col, int row) { return document_.CellText(col, row); };
  events.OnGetColHeader = [this](int col) { return document_.HeaderText(col); };
  events.OnSetCellText = [this](const std::string& text, int col, int row) { document_.SetCellText(text, col, row); };
  events.OnEditState = [this](int col, int row, bool started) { document_.EditState(col, row, started); };
  events.OnCtrlLeft = [this](int col, int row) { CtrlLeft(col, row); };
  events.OnCtrlRight = [this](int col, int row) { document_.WriteCell(col, row); };
  events.OnCtrlLeftFixed = [this](int row) { document_.ReadRow(row); };
  events.OnCtrlDown = [this](int, int row) { CtrlDown(row); };
  events.OnCopy = [this] {
    // The selection is in grid rows, which is what Copy expects; its columns play no part, since
    // whole rows are copied.
    const TGridRect selection = grid_->Selection();
    document_.Copy(selection.top, selection.bottom);
  };
  events.OnPaste = [this] {
    // A refused paste has changed nothing, so there is nothing to repaint.
    if (document_.Paste(grid_->Row())) grid_->Repaint();
  };
  events.OnColumnMoved = [this](int from, int to) { ColumnMoved(from, to); };
  events.OnRowMoved = [this](int from, int to) { document_.MoveRow(from, to); };
  events.OnTopLeftChanged = [this] {
    // The grid can report this while the constructor is still setting it up.
    if (created_) grid_->Repaint();
  };
  events.OnMouseDown = [this](TMouseButton button, int col, int row) { MouseDown(button, col, row); };
  document_.OnValueShown = [this](int col, int row) {
    // The cell is drawn before the events are handled, so the new value is visible even if one of
    // them takes long.
    grid_->DrawCellNow(col, row);
    // Clicks, keys and timer ticks run here, in the middle of a pass. Anything they call must cope
    // with document_.Busy().
    forms::PumpPending();
  };
  document_.OnRowChanged = [this](int row) { RowChanged(row); };
}

// Also called after a command that was cancelled or refused; the counts are then unchanged and
// only the repaint remains.
void TMdiGridForm::FitToDocument() {
  grid_->SetColCount(document_.ColCount());
  grid_->SetRowCount(document_.RowCount());
  // Enabled from two parameters on, so this button cannot remove the last row.
  delParSpBtn_->setEnabled(document_.ParameterCount() > 1);
  // Inserting needs a device column to stand before; the first device comes in through Add Device.
  insDevSpBtn_->setEnabled(document_.DeviceCount() > 0);
  delDevSpBtn_->setEnabled(document_.DeviceCount() > 0);
  grid_->Repaint();
}

void TMdiGridForm::RunPass(QToolButton* button, const std::function<void()>& pass) {
  PassGuard guard(*button);
  pass();
}

void TMdiGridForm::SpeedBtnReadMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  if (button != Qt::LeftButton) return;
  // The keypad flag is masked out, and Shift must then be the only modifier: Shift reads the "W"
  // rows back, while Shift with Ctrl reads the "R" rows like a plain click.
  const char letter = (modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier ? 'W' : 'R';
  RunPass(speedBtnRead_, [&] { document_.ReadValues(letter); });
  // Set whatever the result, since a pass that failed half way has already stored some values.
  document_.SetModified(true);
}

void TMdiGridForm::SpeedBtnWriteClick() {
  RunPass(speedBtnWrite_, [&] { document_.WriteValues(); });
}

void TMdiGridForm::DoUpdate() {
  // Returns at once when the loop is off. A tick that falls into a running pass reads nothing and
  // leaves the loop on.
  document_.CyclicRead();
  // A failed pass has turned the loop off in the document; the button follows here.
  cyclicUpdateSpdBt_->setChecked(document_.UpdateLoop());
}

void TMdiGridForm::AddParSpBtnClick() {
  // The count as index appends the row at the end.
  document_.InsertParameter(document_.ParameterCount());
  FitToDocument();
}

void TMdiGridForm::InsParSpBtnClick() {
  // Grid row 1 is parameter 0, so the new row goes in above the current one.
  document_.InsertParameter(grid_->Row() - 1);
  FitToDocument();
}

void TMdiGridForm::DelParSpBtnClick() {
  document_.DeleteParameter(grid_->Row() - 1);
  FitToDocument();
}

void TMdiGridForm::AddDevSpBtnClick() {
  document_.AddDevices();
  FitToDocument();
}

void TMdiGridForm::InsDevSpBtnClick() {
  document_.InsertDevices(grid_->Col());
  FitToDocument();
}

void TMdiGridForm::DelDevSpBtnClick() {
  document_.DeleteDevices();
  FitToDocument();
}

void TMdiGridForm::CtrlLeft(int col, int row) {
  // The answer is not needed: a failure has already been shown to the user.
  document_.ReadCell(col, row);
  // Through the column before it and back: the current cell is drawn anew.
  if (col == TGridDocument::kFirstDeviceColumn) {
    grid_->SetCol(kAccessColumn);
    grid_->SetCol(col);
  }
}

void TMdiGridForm::CtrlDown(int row) {
  if (!document_.InsertCopyBelow(row)) return;
  FitToDocument();
  // Only after FitToDocument has enlarged the grid does the row of the copy exist there, even when
  // the source was the last row.
  grid_->SetRow(row + 1);
}

void TMdiGridForm::ColumnMoved(int from, int to) {
  // The grid has already moved its column when it reports this. If column 5 was dragged to 2,
  // which is no device column, the document refuses and the grid moves 2 back to 5.
  if (!document_.MoveColumn(from, to)) grid_->MoveColumn(to, from);
  grid_->Repaint();
}

// The row's address, type and validity decide the text of several of its cells, so the whole grid
// is drawn again.
void TMdiGridForm::RowChanged(int) { grid_->Repaint(); }

void TMdiGridForm::MouseDown(TMouseButton button, int col, int row) {
  // Only a right click on the header of the Type column opens the help box.
  if (button != TMouseButton::Right || col != kTypeColumn || row != 0) return;
  ShowModal<TTypeHelpBox>("TTypeHelpBox", [](TTypeHelpBox& box) { box.exec(); });
}

void TMdiGridForm::resizeEvent(QResizeEvent* event) {
  TAbstractMdiChild::resizeEvent(event);
  // Qt can send a resize before the grid is created.
  if (created_) grid_->Repaint();
}

bool TMdiGridForm::SaveGridFile() {
  const std::optional<std::string> chosen = forms::CurrentPrompts().SaveFile(GridFileDialog(fileName_));
  // FormCloseQuery passes this answer on, so cancelling the file dialog also keeps the window
  // open.
  if (!chosen) return false;
  // Saving to the window's own file again needs no question; only another existing file does.
  if (std::filesystem::exists(*chosen) && !SameFile(*chosen, fileName_) &&
      forms::Ask(forms::BoxType::Warning, "File already exists. Do you want to overwrite it?",
                 {forms::Button::Yes, forms::Button::No}) != forms::Button::Yes)
    return false;
  // Set before the file is written, because SaveToFile takes the caption from it.
  fileName_ = *chosen;
  SaveWindowFile(fileName_);
  return true;
}

void TMdiGridForm::SaveToFile(rtl::TextFileWriter& file) {
  if (!fileName_.empty()) setWindowTitle(FileNameOnly(fileName_));
  const QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  // Inside the MDI area the place is that of the surrounding sub-window; without one it is the
  // form's own. Height and width are the form's in both cases.
  const QRect place = frame != nullptr ? frame->geometry() : geometry();
  document_.SaveToFile(file, TGridFrame{height(), width(), place.top(), place.left(), grid_->Layout()});
}

void TMdiGridForm::LoadFromFile(rtl::TextFileReader& file) {
  // The open button has already refused with a beep in this case; this check stops any other
  // caller from replacing the document under a running pass.
  if (document_.Busy()) throw rtl::Exception("Application is busy!");
  // If the read raises, this document is dropped and the shown one is untouched.
  TGridDocument loaded(devicelink::DeviceInterface.get(), ChooseInDeviceBox);
  const TGridFrame frame = loaded.LoadFromFile(file);
  document_.TakeOver(loaded);
  // The layout is applied to a grid of just the fixed columns and one data row; FitToDocument then
  // adds the file's devices and rows.
  grid_->SetColCount(TGridDocument::kFirstDeviceColumn);
  grid_->SetRowCount(2);
  if (frame.layout) grid_->ApplyLayout(*frame.layout);
  // The access column is the last one at this point. Its width is noted before the device columns
  // are added behind it and set again afterwards.
  const int accessWidth = grid_->ColWidth(kAccessColumn);
  FitToDocument();
  grid_->SetColWidth(kAccessColumn, accessWidth);
}

// The file is read whole before the window takes it: a file of another kind
// or a broken one leaves the window, its name and its caption as they were.
void TMdiGridForm::OpenSpeedBtnClick() {
  if (document_.RefusedDuringPass()) return;
  const std::optional<std::string> chosen = forms::CurrentPrompts().OpenFile(GridFileDialog({}));
  if (!chosen) return;
  rtl::TextFileReader file(*chosen);
  std::string className;
  // The first line names the kind of window. It is consumed here, as the document's load starts at
  // the line after it.
  if (!file.ReadLine(className) || className != kClassName) throw ENoValidFile("Invalid file");
  LoadFromFile(file);
  // Name and caption change only after the load has succeeded.
  fileName_ = *chosen;
  setWindowTitle(FileNameOnly(fileName_));
}

bool TMdiGridForm::FormCloseQuery() {
  // A pass lets events run between its values: the window must outlive it.
  if (document_.Busy() || Busy()) return false;
  if (!document_.Modified()) return true;
  const std::string text = "File " + windowTitle().toStdString() + " has been modified. Save file?";
  switch (forms::Ask(forms::BoxType::Confirmation, text, {forms::Button::Yes, forms::Button::No, forms::Button::Cancel})) {
    // Closing goes on only if the file was really saved; a cancelled dialog or a refused overwrite
    // keeps the window.
    case forms::Button::Yes: return SaveGridFile();
    case forms::Button::No: return true;
    default: return false;
  }
}

void TMdiGridForm::FormClose() {
  // With the loop off, a tick that still reaches DoUpdate reads nothing more.
  document_.SetUpdateLoop(false);
  cyclicUpdateSpdBt_->setChecked(false);
}

}  // namespace dalu::tools
