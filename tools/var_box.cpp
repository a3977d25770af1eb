/*
 * Builds the variable dialog around a grid that takes its texts from the model through callbacks
 * and hands typed cells back the same way. The button handlers change the model first and then fit
 * the grid's row count, which must stay one above the number of variables because row 0 is the
 * header. An oscilloscope window lends its services and OK callback through SetOwner, and they are
 * dropped when that window goes. A single guarded pointer holds the program's box; CreateVarBox
 * must fill it before VarBox is called.
 */
#include "tools/var_box.h"

#include <filesystem>
#include <utility>

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/forms/exception_barrier.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/text_file.h"
#include "tools/data_grid.h"
#include "tools/speed_button.h"
#include "tools/tool_glyphs.h"

namespace dalu::tools {
namespace {

constexpr int kColumnCount = 6;
constexpr int kRowHeight = 25;
constexpr int kOtherColumnWidth = 100;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonPanelHeight = 41;

// A panel that reports its size changes (the button panel keeps its two
// buttons centred).
class ResizingPanel : public QWidget {
public:
  // `onResize` is called without a test, so it must hold a function.
  ResizingPanel(QWidget* parent, std::function<void()> onResize) : QWidget(parent), onResize_(std::move(onResize)) {}

protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    onResize_();
  }

private:
  std::function<void()> onResize_;
};

forms::FileDialog VariableFileDialog() {
  forms::FileDialog dialog;
  dialog.filter = TVarBox::kFileFilter;
  return dialog;
}

// The guarded pointer turns nil when the main window, as parent, destroys the box, so VarBox then
// raises instead of returning a dangling reference.
QPointer<TVarBox>& ProgramVarBox() {
  static QPointer<TVarBox> box;
  return box;
}

}  // namespace

TVarBox::TVarBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Variable-Panel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(CreateToolPanel());
  grid_ = new TDataGrid(this);
  layout->addWidget(grid_, 1);
  layout->addWidget(CreateButtonPanel());
  SetUpGrid();
  resize(540, 320);
}

TVarBox::~TVarBox() = default;

QWidget* TVarBox::CreateToolPanel() {
  auto* panel2 = new QWidget(this);
  QHBoxLayout* row = ToolPanelRow(panel2);
  openVarFileBtn_ = SpeedButton(panel2, OpenFileGlyph(), "Open from File", [this] { LoadVarFromFileBtnClick(); });
  saveVarToFileBtn_ = SpeedButton(panel2, SaveFileGlyph(), "Save to File", [this] { SaveVarToFileBtnClick(); });
  addVarBtn_ = SpeedButton(panel2, AddRowGlyph(), "Add Variable", [this] { AddVarBtnClick(); });
  insertVarBtn_ = SpeedButton(panel2, InsertRowGlyph(), "Insert Variable", [this] { InsertVarBtnClick(); });
  delVarBtn_ = SpeedButton(panel2, RemoveRowGlyph(), "Remove Variable", [this] { DelVarBtnClick(); });
  // The model starts with a single variable, and removal is offered from two variables up.
  delVarBtn_->setEnabled(false);
  row->addWidget(openVarFileBtn_);
  row->addWidget(saveVarToFileBtn_);
  row->addSpacing(12);
  row->addWidget(new QLabel("Variable:", panel2));
  row->addWidget(addVarBtn_);
  row->addWidget(insertVarBtn_);
  row->addWidget(delVarBtn_);
  row->addStretch(1);
  return panel2;
}

QWidget* TVarBox::CreateButtonPanel() {
  panel1_ = new ResizingPanel(this, [this] { Panel1Resize(); });
  panel1_->setFixedHeight(kButtonPanelHeight);
  okBtn_ = new QPushButton("Ok", panel1_);
  cancelBtn_ = new QPushButton("Cancel", panel1_);
  for (QPushButton* button : {okBtn_, cancelBtn_}) {
    button->setGeometry(0, (kButtonPanelHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
    // Push buttons in a QDialog are auto-default, so Enter could press one of them; with this off,
    // Enter typed while working in the grid does not close the box that way.
    button->setAutoDefault(false);
  }
  connect(okBtn_, &QPushButton::clicked, this, [this] { OkBtnClick(); });
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  // Qt holds back the resize event of a hidden widget until it is shown, so the buttons get their
  // first positions here. The call needs both buttons to exist.
  Panel1Resize();
  return panel1_;
}

void TVarBox::SetUpGrid() {
  grid_->SetColCount(kColumnCount);
  grid_->SetRowCount(VariableCount() + 1);
  grid_->SetDefaultColWidth(kOtherColumnWidth);
  grid_->SetDefaultRowHeight(kRowHeight);
  // Columns 0, 1 and 3 get widths of their own; 2, 4 and 5 stay at the default of 100.
  grid_->SetColWidth(0, 20);
  grid_->SetColWidth(1, 150);
  grid_->SetColWidth(3, 40);
  grid_->SetFixedColor(QColor(0xC0, 0xC0, 0xC0));
  grid_->SetCellColor(Qt::white);
  grid_->setFont(QFont("Arial", 10));
  grid_->SetColumnSizing(true);
  grid_->SetEditing(true);
  grid_->SetTabs(true);
  TDataGridEvents& events = grid_->Events();
  events.OnGetColHeader = [this](int col) { return model_.HeaderText(col); };
  events.OnGetCellText = [this](int col, int row) { return model_.CellText(col, row); };
  // An edit goes straight into the model, so Cancel does not undo it; what OK adds is the
  // callback.
  events.OnSetCellText = [this](const std::string& text, int col, int row) { model_.SetCellText(text, col, row); };
}

void TVarBox::Panel1Resize() {
  // The buttons stand 2 pixels either side of the middle: at width 540 Ok starts at 270 - 75 - 2 =
  // 193 and Cancel at 272.
  const int middle = panel1_->width() / 2;
  okBtn_->move(middle - okBtn_->width() - 2, okBtn_->y());
  cancelBtn_->move(middle + 2, cancelBtn_->y());
}

void TVarBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The same box is shown again and again, so the focus is put back on the grid at each showing.
  grid_->setFocus();
}

void TVarBox::SetOwner(QObject* window, parameters::TDeviceServices* services, std::function<void()> okCallback) {
  // Drops the watch on the previous window, so that one connection at most is held, also when the
  // same window calls twice.
  disconnect(ownerGone_);
  owner_ = window;
  model_.SetServices(services);
  model_.SetOkCallback(std::move(okCallback));
  if (window != nullptr) {
    // The captured `window` serves for comparison and is not dereferenced, which matters because
    // it is being destroyed when this runs.
    ownerGone_ = connect(window, &QObject::destroyed, this, [this, window] { ReleaseOwner(window); });
  }
}

void TVarBox::ReleaseOwner(QObject* window) {
  // A destroyed owner is already nil in the guarded pointer.
  if (owner_ != nullptr && owner_ != window) return;
  disconnect(ownerGone_);
  owner_ = nullptr;
  model_.SetServices(nullptr);
  model_.SetOkCallback(nullptr);
}

void TVarBox::OkBtnClick() {
  forms::Guarded([this] { model_.Ok(); });
  accept();
}

void TVarBox::InsertVariable(int index) {
  // The model goes first: it raises on a bad index before the grid has gained a row. The new
  // variable at `index` is then selected in row index + 1.
  model_.InsertVariable(index);
  grid_->SetRowCount(grid_->RowCount() + 1);
  grid_->SetRow(index + 1);
  grid_->setFocus();
}

void TVarBox::DeleteVariable(int index) {
  model_.DeleteVariable(index);
  grid_->SetRowCount(grid_->RowCount() - 1);
  grid_->Repaint();
}

void TVarBox::AddVarBtnClick() {
  InsertVariable(VariableCount());
  // More than two rows means the header and at least two variables.
  if (grid_->RowCount() > 2) delVarBtn_->setEnabled(true);
  ScrollToLastRow();
}

void TVarBox::ScrollToLastRow() {
  const int visible = grid_->VisibleRowCount();
  // Puts the last row at the bottom of the view: with 12 rows and 10 visible, the top row becomes
  // 2 and rows 2 to 11 show.
  if (grid_->RowCount() - 1 > visible) grid_->SetTopRow(grid_->RowCount() - visible);
}

void TVarBox::InsertVarBtnClick() {
  // The new variable takes the selected row's place: row 3 is index 2, and InsertVariable selects
  // row 3 again.
  InsertVariable(grid_->Row() - 1);
  if (grid_->RowCount() > 2) delVarBtn_->setEnabled(true);
}

void TVarBox::DelVarBtnClick() {
  DeleteVariable(grid_->Row() - 1);
  if (grid_->RowCount() < 3) delVarBtn_->setEnabled(false);
}

void TVarBox::SaveVarToFileBtnClick() {
  const std::optional<std::string> file = forms::CurrentPrompts().SaveFile(VariableFileDialog());
  if (!file) return;
  // The question comes before the writer is made, and an answer other than Yes ends the save.
  if (std::filesystem::exists(*file) &&
      forms::Ask(forms::BoxType::Warning, "File already exists. Do you want to overwrite it?",
                 {forms::Button::Yes, forms::Button::No}) != forms::Button::Yes)
    return;
  rtl::TextFileWriter writer(*file);
  SaveVariables(writer);
  writer.Close();
}

void TVarBox::LoadVarFromFileBtnClick() {
  const std::optional<std::string> file = forms::CurrentPrompts().OpenFile(VariableFileDialog());
  if (!file) return;
  rtl::TextFileReader reader(*file);
  LoadVariables(reader);
  // LoadVariables fits the rows but does not repaint by itself.
  grid_->Repaint();
}

void TVarBox::LoadVariables(rtl::TextFileReader& file) {
  model_.Variables().LoadFromText(file);
  grid_->SetRowCount(VariableCount() + 1);
  // Set both ways, since the loaded list may be longer or shorter than the one before.
  delVarBtn_->setEnabled(VariableCount() > 1);
}

TVarBox& CreateVarBox(QWidget* mainWindow) {
  QPointer<TVarBox>& box = ProgramVarBox();
  // A second call ignores its argument while the first box lives; once that box is destroyed, a
  // new one is made.
  if (box == nullptr) box = new TVarBox(mainWindow);
  return *box;
}

TVarBox& VarBox() {
  TVarBox* box = ProgramVarBox();
  if (box == nullptr) throw rtl::Exception("The variable box is not created");
  return *box;
}

}  // namespace dalu::tools
