/*
 * Puts the curve editor's model on screen: widgets pass their input to editor_, and Refresh copies
 * the model's state back into them. User actions that change more than typed text mostly run
 * through Handle, which keeps focus changes from counting as field exits meanwhile, shows an
 * exception as an error box and then refreshes. Typed text is handed to the model at once and
 * settled when the field or cell is left or confirmed. A curve has to be bound with init before
 * the dialog is shown, as EditCurve does. Closing ends in done, where the model can still keep the
 * dialog open.
 */
#include "curves/form_edit_curve.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "curves/btn_right_dlg.h"
#include "curves/curve.h"
#include "curves/curve_glyphs.h"
#include "curves/value_grid.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/flag_guard.h"
#include "shell/diagram.h"
#include "shell/graph_control.h"
#include "shell/graph_object.h"
#include "shell/print_frm.h"
#include "shell/program_form.h"

namespace dalu::curves {

namespace {

constexpr std::uint32_t kRed = 0x000000FF;
constexpr int kButtonSize = 25;

// The size is in pixels, not points, so the text does not grow with the screen's font resolution
// inside a dialog of fixed size. The style hint lets Qt pick another sans serif font where the
// named family is not installed.
QFont SansFont(int pixels) {
  QFont font("MS Sans Serif");
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  return font;
}

QWidget* Panel(QWidget* parent, const char* name) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  return panel;
}

// The hourglass while the undo history copies the curve.
void ShowBusy(bool busy) {
  // Qt stacks override cursors, so each call with true needs one with false, or the hourglass
  // stays.
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

// isAncestorOf is false for the widget itself, hence the separate comparison, and it does not look
// across window borders, so a message box opened over the dialog is not in it. A null widget, as
// when the application loses the focus, is in nothing.
bool IsIn(const QWidget* container, const QWidget* widget) {
  return widget != nullptr && (widget == container || container->isAncestorOf(widget));
}

}  // namespace

TFormEditCurve::TFormEditCurve(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName("FormEditCurve");
  setWindowTitle("Edit Curve");
  setFont(SansFont(11));
  setFixedSize(686, 499);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  top->addWidget(CreateLeftPanel());
  top->addWidget(CreateGraphPanel(), 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(top, 1);
  layout->addWidget(CreateBottomPanel());

  editor_.OnBusy = ShowBusy;
  // AskNumber takes the maximum before the minimum; swapping the two would turn the allowed range
  // around.
  editor_.AskValue = [](const TValueRequest& request) {
    return AskNumber(request.value, request.max, request.min, request.caption, request.text, request.secondText);
  };
  // This signal is sent for the whole application, so FocusChanged also hears of moves in other
  // windows and has to sort them out.
  connect(qApp, &QApplication::focusChanged, this, &TFormEditCurve::FocusChanged);
}

// Members such as chartSource_ are destroyed before the QWidget base deletes the child widgets.
// The chart therefore outlives its source and has to be detached from it here.
TFormEditCurve::~TFormEditCurve() {
  // The chart asks its source while it goes.
  chart_->SetGraphObject(1, nullptr);
}

// The strong focus policy matters: by default a tool button does not take the focus on a mouse
// click. The field being edited would then not be left, and ClickButton, which wants the focus on
// the button, would ignore the click. The event filter lets Alt+Backspace undo while a button has
// the focus.
QToolButton* TFormEditCurve::Button(QWidget* parent, const char* name, const QIcon& icon, const char* hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(icon);
  button->setToolTip(hint);
  button->setFixedSize(kButtonSize, kButtonSize);
  button->setFocusPolicy(Qt::StrongFocus);
  button->installEventFilter(this);
  return button;
}

QWidget* TFormEditCurve::CreateLeftPanel() {
  QWidget* panel2 = Panel(this, "Panel2");
  panel2->setFixedWidth(217);
  auto* column = new QVBoxLayout(panel2);
  column->setContentsMargins(3, 3, 3, 3);
  column->setSpacing(4);

  QWidget* panel5 = Panel(panel2, "Panel5");
  panel5->setFixedHeight(122);
  auto* head = new QGridLayout(panel5);
  head->setContentsMargins(2, 2, 2, 2);
  head->setVerticalSpacing(4);
  labelWizardType_ = new QLabel("Wizard Type:", panel5);
  comboWizardType_ = new QComboBox(panel5);
  comboWizardType_->setObjectName("ComboWizardType");
  labelMotType_ = new QLabel("Drive Type:", panel5);
  comboMotType_ = new QComboBox(panel5);
  comboMotType_->setObjectName("ComboMotType");
  for (QComboBox* combo : {comboWizardType_, comboMotType_}) combo->installEventFilter(this);
  // textActivated is sent for a choice by the user and not for setCurrentIndex, so Refresh can set
  // both boxes without starting these handlers.
  connect(comboWizardType_, &QComboBox::textActivated, this,
          [this](const QString& name) { Handle([&] { editor_.ChooseWizard(name.toStdString()); }); });
  connect(comboMotType_, &QComboBox::textActivated, this,
          [this](const QString& name) { Handle([&] { editor_.ChooseDriveType(name.toStdString()); }); });

  // The loop index is the TEditControl value, so Edit and FieldLabel can find a field by its enum
  // value. The parent set here is provisional: the Name and Time widgets move when they join the
  // layout of panel5, the others are moved to fieldsPanel_ below.
  for (int i = 0; i < kEditFieldCount; ++i) {
    const auto field = static_cast<TEditControl>(i);
    auto* edit = new QLineEdit(panel2);
    edit->installEventFilter(this);
    // textEdited is not sent for setText, so a text written by Refresh does not come back as user
    // input. The call bypasses Handle, as a refresh on each keystroke is not wanted before the
    // field is left.
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { editor_.SetText(field, text.toStdString()); });
    edits_[static_cast<std::size_t>(i)] = edit;
    labels_[static_cast<std::size_t>(i)] = new QLabel(panel2);
  }
  const struct {
    TEditControl field;
    const char* edit;
    const char* label;
  } names[] = {{TEditControl::Name, "EditName", "Name:"},          {TEditControl::Time, "EditTime", ""},
               {TEditControl::StartPoint, "EditStartPoint", "Start"}, {TEditControl::EndPoint, "EditEndPoint", "End"},
               {TEditControl::Speed, "EditSpeed", "Speed"},          {TEditControl::StartAcc, "EditStartAcc", "Acc1"},
               {TEditControl::StopAcc, "EditStopAcc", "Acc2"}};
  for (const auto& [field, edit, label] : names) {
    Edit(field).setObjectName(edit);
    FieldLabel(field).setText(label);
  }

  // This button shows text and is not square, so it is built without Button. It still needs the
  // same focus policy and event filter, because its clicks go through ClickButton too.
  auto* buttonTime = new QToolButton(panel5);
  buttonTime->setObjectName("ButtonTime");
  buttonTime->setText("Time");
  buttonTime->setToolTip("Switches Time <> Frequency");
  buttonTime->setFocusPolicy(Qt::StrongFocus);
  buttonTime->setMinimumWidth(70);
  buttonTime->installEventFilter(this);
  buttons_[static_cast<std::size_t>(TEditButton::Time)] = buttonTime;
  labelUnit_ = new QLabel("[Hz]", panel5);
  labelUnit_->setObjectName("LabelUnit");

  head->addWidget(labelWizardType_, 0, 0);
  head->addWidget(comboWizardType_, 0, 1, 1, 2);
  head->addWidget(labelMotType_, 1, 0);
  head->addWidget(comboMotType_, 1, 1, 1, 2);
  head->addWidget(&FieldLabel(TEditControl::Name), 2, 0);
  head->addWidget(&Edit(TEditControl::Name), 2, 1, 1, 2);
  head->addWidget(buttonTime, 3, 0);
  head->addWidget(&Edit(TEditControl::Time), 3, 1);
  head->addWidget(labelUnit_, 3, 2);
  head->setColumnStretch(1, 1);
  // ButtonTime stands where this label would be and carries the caption. Refresh leaves the label
  // out for the same reason.
  FieldLabel(TEditControl::Time).hide();

  fieldsPanel_ = Panel(panel2, "FieldsPanel");
  auto* fields = new QGridLayout(fieldsPanel_);
  fields->setContentsMargins(2, 0, 2, 0);
  fields->setVerticalSpacing(2);
  int row = 0;
  for (TEditControl field : {TEditControl::StartPoint, TEditControl::EndPoint, TEditControl::Speed,
                             TEditControl::StartAcc, TEditControl::StopAcc}) {
    FieldLabel(field).setParent(fieldsPanel_);
    Edit(field).setParent(fieldsPanel_);
    // Each field takes two rows, the label above its edit: StartPoint gets rows 0 and 1, StopAcc
    // rows 8 and 9.
    fields->addWidget(&FieldLabel(field), row++, 0);
    fields->addWidget(&Edit(field), row++, 0);
  }

  gridValue_ = new TValueGrid(panel2);
  gridValue_->OnCellEdited = [this](int row, const QString& text) { editor_.SetCellText(row, text.toStdString()); };
  gridValue_->OnKey = [this](QKeyEvent& event) { return GridKey(event); };
  gridValue_->OnEditEnd = [this](QAbstractItemDelegate::EndEditHint hint) { GridEditEnd(hint); };
  // When the model refuses to leave the current cell, the focus goes back to that cell instead of
  // the clicked one.
  gridValue_->OnMouseDown = [this](int row) {
    Handle([&] {
      if (!editor_.GridMouseDown(row)) FocusEditCell();
    });
  };
  // Mouse moves come in quick succession, and Refresh updates all controls and the chart, so it
  // runs only when the move has changed the top or bottom of the selection.
  gridValue_->OnMouseMove = [this](int row) {
    const int bottom = editor_.SelectionBottom();
    const int top = editor_.SelectionTop();
    editor_.GridMouseMove(row);
    if (bottom != editor_.SelectionBottom() || top != editor_.SelectionTop()) Refresh();
  };

  QWidget* panel3 = Panel(panel2, "Panel3");
  panel3->setFixedHeight(32);
  auto* row3 = new QHBoxLayout(panel3);
  row3->setContentsMargins(2, 2, 2, 2);
  row3->setSpacing(4);
  const struct {
    TEditButton button;
    const char* name;
    TCurveGlyph glyph;
    const char* hint;
  } tools[] = {{TEditButton::Add, "ButtonAdd", TCurveGlyph::Add, "Add"},
               {TEditButton::Calculate, "ButtonCalculate", TCurveGlyph::Calculate, "Calculate"},
               {TEditButton::Insert, "ButtonInsert", TCurveGlyph::Insert, "Insert"},
               {TEditButton::Remove, "ButtonRemove", TCurveGlyph::Remove, "Remove"},
               {TEditButton::Undo, "UndoButton", TCurveGlyph::Undo, "Undo"},
               {TEditButton::Redo, "RedoButton", TCurveGlyph::Redo, "Redo"}};
  for (const auto& tool : tools) {
    QToolButton* button = Button(panel3, tool.name, CurveGlyph(tool.glyph), tool.hint);
    buttons_[static_cast<std::size_t>(tool.button)] = button;
    row3->addWidget(button);
  }
  row3->addStretch(1);
  connect(buttonTime, &QToolButton::clicked, this, [this] { ClickButton(TEditButton::Time); });
  for (const auto& tool : tools) {
    // The button code is copied into the lambda because `tools` is a local array that is gone when
    // a click arrives.
    connect(&ButtonOf(tool.button), &QToolButton::clicked, this, [this, b = tool.button] { ClickButton(b); });
  }

  column->addWidget(panel5);
  column->addWidget(fieldsPanel_);
  column->addWidget(gridValue_, 1);
  column->addStretch(0);
  column->addWidget(panel3);
  return panel2;
}

QWidget* TFormEditCurve::CreateGraphPanel() {
  graphPanel_ = Panel(this, "GraphPanel");
  QVBoxLayout* column = shell::WhiteChartPanel(*graphPanel_);

  chart_ = new shell::TGraphControl(graphPanel_);
  chart_->setObjectName("Chart");
  chartSource_ = std::make_unique<shell::TGraphObject>();
  chartSource_->SetColor(kRed);
  chartSource_->SetY2Axis(false);
  chartSource_->OnSetFirst = [this](double x) { editor_.ChartSetFirst(x); };
  // The chart may ask for values while no curve is bound; x, y and valid then stay as the chart
  // passed them.
  chartSource_->OnGetValue = [this](double& x, double& y, bool& valid) {
    if (editor_.IsBound()) editor_.ChartGetValue(valid, x, y);
  };
  chart_->SetGraphObject(1, chartSource_.get());
  // Start values for the scales. FitView replaces both Y divisions, and the X division when the
  // model supplies one.
  chart_->SetDivValueX(6);
  chart_->SetDivValueY1(4);
  chart_->SetDivValueY2(4);
  chart_->SetCaptionX("Time [ms]");
  column->addWidget(chart_, 1);

  panel4_ = Panel(graphPanel_, "Panel4");
  panel4_->setFixedHeight(35);
  auto* row = new QHBoxLayout(panel4_);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(6);
  fitViewSpeedBtn_ = Button(panel4_, "FitViewSpeedBtn", CurveGlyph(TCurveGlyph::FitView), "Fit View");
  printSpeedBtn_ = Button(panel4_, "PrintSpeedBtn", CurveGlyph(TCurveGlyph::Print), "Print");
  for (QToolButton* button : {fitViewSpeedBtn_, printSpeedBtn_}) {
    button->setText(button->toolTip());
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFixedSize(80, kButtonSize);
  }
  connect(fitViewSpeedBtn_, &QToolButton::clicked, this, [this] { Handle([this] { FitView(); }); });
  connect(printSpeedBtn_, &QToolButton::clicked, this, [this] { PrintSpeedBtnClick(); });
  row->addStretch(1);
  row->addWidget(fitViewSpeedBtn_);
  row->addWidget(printSpeedBtn_);
  row->addStretch(1);
  column->addWidget(panel4_);
  return graphPanel_;
}

QWidget* TFormEditCurve::CreateBottomPanel() {
  panel1_ = Panel(this, "Panel1");
  panel1_->setFixedHeight(27);
  auto* row = new QHBoxLayout(panel1_);
  row->setContentsMargins(0, 1, 0, 1);
  row->setSpacing(10);
  QToolButton* ok = Button(panel1_, "ButtonOk", CurveGlyph(TCurveGlyph::Ok), "Close and Keep Changes");
  // Cancel is not entered in buttons_, so the model cannot hide or disable it.
  buttonCancel_ = Button(panel1_, "ButtonCancel", CurveGlyph(TCurveGlyph::Cancel), "Abort Changes");
  ok->setText("Ok");
  buttonCancel_->setText("Cancel");
  for (QToolButton* button : {ok, buttonCancel_}) {
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFixedSize(80, kButtonSize);
    button->setFont(SansFont(13));
  }
  buttons_[static_cast<std::size_t>(TEditButton::Ok)] = ok;
  connect(ok, &QToolButton::clicked, this, [this] { ClickButton(TEditButton::Ok); });
  // Cancel sets the flag to true and Ok sets it to false, in both cases before done puts the
  // closing question to the model. Escape and the close box reach done without passing here, with
  // the flag as the model then holds it.
  connect(buttonCancel_, &QToolButton::clicked, this, [this] {
    editor_.SetAskOnClose(true);
    reject();
  });
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(buttonCancel_);
  row->addStretch(1);
  return panel1_;
}

// Refresh uses an entry for each of the kEditButtonCount buttons, so all have to be filled before
// the first refresh: CreateLeftPanel enters Time and the six tools, CreateBottomPanel enters Ok. A
// new TEditButton value needs a widget there as well.
QToolButton& TFormEditCurve::ButtonOf(TEditButton button) const { return *buttons_[static_cast<std::size_t>(button)]; }

void TFormEditCurve::init(TCurve& curve, const parameters::TDeviceServices* services) {
  editor_.Init(curve, services);
}

// The flag is up while the handler and a possible error box run, so focus moves they cause are not
// taken for field exits. The inner block lowers it before Refresh, whose own focus moves
// FocusChanged does see. Refresh also follows a failed handler, so the widgets show whatever state
// the model was left in.
void TFormEditCurve::Handle(const std::function<void()>& handler) {
  {
    const rtl::FlagGuard guard(handling_);
    try {
      handler();
    } catch (const std::exception& error) {
      forms::ShowError(error.what());
    }
  }
  if (editor_.IsBound()) Refresh();
}

// A mouse press moves the focus first, which runs ExitField through FocusChanged, and the click
// arrives on release. By then the model may have asked for the focus to go back to the field, and
// ApplyFocus has moved it there.
void TFormEditCurve::ClickButton(TEditButton button) {
  // A field that refused its input has taken the focus back: the click
  // does not count then.
  if (focusWidget() != &ButtonOf(button)) return;
  switch (button) {
    case TEditButton::Add: return Handle([this] { editor_.AddPoints(); });
    case TEditButton::Insert: return Handle([this] { editor_.InsertPoints(); });
    case TEditButton::Remove: return Handle([this] { editor_.RemovePoints(); });
    case TEditButton::Calculate: return Handle([this] { editor_.Calculate(); });
    case TEditButton::Undo: return Handle([this] { editor_.Undo(); });
    case TEditButton::Redo: return Handle([this] { editor_.Redo(); });
    case TEditButton::Time: return Handle([this] { editor_.ToggleTimeMode(); });
    // Ok does not go through Handle because accept leads to done, which wraps the closing question
    // in Handle itself.
    case TEditButton::Ok:
      editor_.SetAskOnClose(false);
      accept();
      return;
  }
}

void TFormEditCurve::Refresh() {
  const TCurveEditor& model = editor_;
  const auto showCombo = [](QComboBox& combo, QLabel& label, const TComboState& state) {
    // Clearing and refilling the box changes its current index several times; the blocker keeps
    // these steps from being signalled.
    const QSignalBlocker blocker(combo);
    QStringList items;
    for (const std::string& item : state.items) items << QString::fromStdString(item);
    QStringList present;
    for (int i = 0; i < combo.count(); ++i) present << combo.itemText(i);
    // The list is rebuilt only when its items differ, so an ordinary refresh leaves it alone and
    // merely sets the index.
    if (present != items) {
      combo.clear();
      combo.addItems(items);
    }
    combo.setCurrentIndex(state.index);
    combo.setVisible(state.visible);
    label.setVisible(state.visible);
  };
  showCombo(*comboWizardType_, *labelWizardType_, model.WizardCombo());
  showCombo(*comboMotType_, *labelMotType_, model.DriveTypeCombo());

  bool anyField = false;
  for (int i = 0; i < kEditFieldCount; ++i) {
    const auto field = static_cast<TEditControl>(i);
    const TFieldState& state = model.Field(field);
    QLineEdit& edit = Edit(field);
    const QString text = QString::fromStdString(state.text);
    // setText moves the cursor to the end and drops the selection, so an unchanged text is not
    // written again.
    if (edit.text() != text) edit.setText(text);
    edit.setVisible(state.visible);
    edit.setEnabled(state.enabled);
    if (field != TEditControl::Time) {
      // An empty caption means no change: the label keeps the text given at creation or by an
      // earlier refresh.
      if (!state.caption.empty()) FieldLabel(field).setText(QString::fromStdString(state.caption));
      FieldLabel(field).setVisible(state.visible);
    }
    // Relies on the enum order: the fields from StartPoint on are those on fieldsPanel_, while
    // Name and Time sit in the panel above. With none of them visible the whole panel is hidden
    // and the grid gets its room.
    if (i >= static_cast<int>(TEditControl::StartPoint)) anyField = anyField || state.visible;
  }
  fieldsPanel_->setVisible(anyField);
  QToolButton& timeButton = ButtonOf(TEditButton::Time);
  timeButton.setText(QString::fromStdString(model.TimeButtonCaption()));
  labelUnit_->setText(QString::fromStdString(model.UnitLabel()));
  labelUnit_->setEnabled(model.UnitLabelEnabled());
  labelUnit_->setVisible(model.Button(TEditButton::Time).visible);

  for (int i = 0; i < kEditButtonCount; ++i) {
    const auto button = static_cast<TEditButton>(i);
    ButtonOf(button).setVisible(model.Button(button).visible);
    ButtonOf(button).setEnabled(model.Button(button).enabled);
  }

  gridValue_->setVisible(model.GridVisible());
  if (model.GridVisible()) {
    gridValue_->ShowRows(
        [&model](int row, int column) { return QString::fromStdString(model.GridText(row, column)); },
        model.GridRowCount(), model.EditRow(), model.SelectionTop(), model.SelectionBottom());
  }
  const QString title = QString::fromStdString(model.ValueTitle());
  if (QString::fromStdString(chart_->CaptionY1()) != title) {
    chart_->SetCaptionY1(title.toStdString());
    chart_->SetCaptionY2(title.toStdString());
  }
  // The request is taken, so it is served once and later refreshes leave the user's view alone.
  // Fitting comes before the update below so that the repaint uses the new scale.
  if (editor_.TakeFitRequest()) FitView();
  chart_->Diagram()->update();
  // Comes last because a widget that is still hidden or disabled cannot take the focus, and the
  // steps above may just have shown or enabled it.
  ApplyFocus();
}

// The model works out scale and origin from the number of divisions on the chart, and this method
// applies them. Both Y axes get the same values and the time axis starts at 0 again. Without a
// result the view stays as it is; without an X division only that one is kept.
void TFormEditCurve::FitView() {
  const std::optional<TCurveFit> fit = editor_.FitView(chart_->DivCountX(), chart_->DivCountY());
  if (!fit) return;
  chart_->SetDivValueY1(fit->divValueY);
  chart_->SetOriginY1(fit->originY);
  chart_->SetOriginX(0);
  chart_->SetOriginY2(fit->originY);
  chart_->SetDivValueY2(fit->divValueY);
  chart_->SetCaptionX(fit->captionX);
  if (fit->divValueX) chart_->SetDivValueX(*fit->divValueX);
}

void TFormEditCurve::PrintSpeedBtnClick() {
  // Run through Handle so that an exception from printing ends in an error box.
  Handle([this] { shell::PrintFrm().PrintChart(*chart_, editor_.InfoLines()); });
}

void TFormEditCurve::ApplyFocus() {
  // Taking the request also clears it; if it stayed, later refreshes would pull the focus back
  // again and again.
  const std::optional<TFocusRequest> focus = editor_.TakeFocus();
  if (!focus) return;
  if (focus->control == TEditControl::Grid) return FocusEditCell();
  QLineEdit& edit = Edit(focus->control);
  edit.setFocus();
  if (focus->selectAll) edit.selectAll();
}

void TFormEditCurve::FocusEditCell() {
  if (!gridValue_->isVisible()) return;
  gridValue_->setFocus();
  // Model rows count from 1 here and table rows from 0, so edit row 3 is table row 2. With an edit
  // row below 1 no cell is made current. NoUpdate leaves the selection as ShowRows has drawn it.
  if (editor_.EditRow() >= 1) gridValue_->setCurrentCell(editor_.EditRow() - 1, 1, QItemSelectionModel::NoUpdate);
}

void TFormEditCurve::FocusChanged(QWidget* old, QWidget* now) {
  // Only moves inside the dialog: a message box or another window taking
  // the focus is no exit.
  if (handling_ || !editor_.IsBound() || !IsIn(this, now)) return;
  for (int i = 0; i < kEditFieldCount; ++i) {
    if (old == edits_[static_cast<std::size_t>(i)] && now != old) {
      return Handle([this, i] { editor_.ExitField(static_cast<TEditControl>(i)); });
    }
  }
  // A cell editor is a child of the grid, so moving between the two is no exit; only leaving the
  // grid altogether commits the cell.
  if (IsIn(gridValue_, old) && !IsIn(gridValue_, now)) {
    // Has to come before the commit, which works with the text the model has received so far.
    gridValue_->FlushEditor();
    Handle([this] {
      if (!editor_.CommitGridCell(TGridMove::None)) FocusEditCell();
    });
  }
}

// Answers true when the key is used up and the table must not act on it. The mask drops other
// modifier bits: Enter on the number pad carries KeypadModifier and would otherwise fail the
// comparison with NoModifier. The comparisons are exact, so Ctrl+Shift+C is not taken as a copy.
bool TFormEditCurve::GridKey(QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const int key = event.key();
  const auto commit = [this](TGridMove move) {
    Handle([this, move] {
      if (!editor_.CommitGridCell(move)) FocusEditCell();
    });
  };
  if (modifiers == Qt::AltModifier && key == Qt::Key_Backspace) {
    Handle([this] { editor_.Undo(); });
    return true;
  }
  if (modifiers == Qt::ShiftModifier && (key == Qt::Key_Up || key == Qt::Key_Down)) {
    Handle([this, key] { editor_.ExtendSelection(key == Qt::Key_Down ? 1 : -1); });
    return true;
  }
  if (modifiers == Qt::NoModifier) {
    switch (key) {
      case Qt::Key_Up: commit(TGridMove::Up); return true;
      // Enter and Tab act like the down arrow: the cell is committed and the model is asked to go
      // one row down. If it refuses, the focus returns to the cell.
      case Qt::Key_Down:
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Tab: commit(TGridMove::Down); return true;
      case Qt::Key_Escape: Handle([this] { editor_.ShowGrid(); }); return true;
      case Qt::Key_Delete:
        // The key bypasses the button, so the button's enabled state is checked here. The key
        // counts as used even when nothing may be removed.
        if (editor_.Button(TEditButton::Remove).enabled) Handle([this] { editor_.RemovePoints(); });
        return true;
      default: break;
    }
  }
  if (modifiers == Qt::ControlModifier && key == Qt::Key_C) {
    Handle([this] { editor_.CopyPoint(); });
    return true;
  }
  if ((modifiers == Qt::ControlModifier && key == Qt::Key_V) || (modifiers == Qt::ShiftModifier && key == Qt::Key_Insert)) {
    Handle([this] { editor_.PastePoint(); });
    return true;
  }
  return false;
}

// Handles keys that ended an open cell editor, told apart by Qt's hint: Escape gives
// RevertModelCache and redraws the grid without a commit, Shift+Tab gives EditPreviousItem and
// commits in place. Enter and Tab fall into the default case, which commits and moves down as
// GridKey does.
void TFormEditCurve::GridEditEnd(int hint) {
  switch (hint) {
    case QAbstractItemDelegate::RevertModelCache: return Handle([this] { editor_.ShowGrid(); });
    case QAbstractItemDelegate::EditPreviousItem:
      return Handle([this] {
        if (!editor_.CommitGridCell(TGridMove::None)) FocusEditCell();
      });
    default:
      return Handle([this] {
        if (!editor_.CommitGridCell(TGridMove::Down)) FocusEditCell();
      });
  }
}

// Sees key presses before the field, box or button that has the focus, so Alt+Backspace undoes a
// curve step before a line edit can use it as its own text undo.
bool TFormEditCurve::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto& key = static_cast<QKeyEvent&>(*event);
  if (key.key() == Qt::Key_Backspace && key.modifiers() == Qt::AltModifier) {
    Handle([this] { editor_.Undo(); });
    return true;
  }
  for (int i = 0; i < kEditFieldCount; ++i) {
    if (watched != edits_[static_cast<std::size_t>(i)]) continue;
    const auto field = static_cast<TEditControl>(i);
    // Enter settles the field without leaving it, and an accepted text is selected so that the
    // next input replaces it.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
      Handle([this, field] {
        if (editor_.ExitField(field)) Edit(field).selectAll();
      });
      return true;
    }
    // Used up here because QDialog would close on Escape; in a field the key only takes back the
    // input.
    if (key.key() == Qt::Key_Escape) {
      Handle([this, field] { editor_.RevertField(field); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Gets the keys that no child widget has used. Escape is passed on to QDialog, which rejects the
// dialog.
void TFormEditCurve::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::AltModifier) {
    Handle([this] { editor_.Undo(); });
    return;
  }
  // Enter closes nothing: the fields and the grid take it.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

void TFormEditCurve::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!editor_.IsBound()) return;
  // The first refresh for the bound curve; it fills the grid before FitColumns measures it. The
  // view is then fitted even if the model has not requested it.
  Handle([this] { editor_.UpdateControls(); });
  gridValue_->FitColumns();
  FitView();
}

// accept and reject both end here. `closes` starts as true, so if CloseQuery throws, the error is
// shown and the dialog still closes. The final result is read from `accepted` after the query, not
// from `result`.
void TFormEditCurve::done(int result) {
  bool accepted = result == QDialog::Accepted;
  if (editor_.IsBound()) {
    bool closes = true;
    Handle([&] { closes = editor_.CloseQuery(accepted); });
    if (!closes) return;
  }
  QDialog::done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

// Has to run once with the main window before FormEditCurve or EditCurve is used, since those only
// fetch the existing form.
TFormEditCurve& CreateFormEditCurve(QWidget* mainWindow) {
  return shell::TProgramForm<TFormEditCurve>::Create(mainWindow);
}

TFormEditCurve& FormEditCurve() { return shell::TProgramForm<TFormEditCurve>::Get("The curve editor"); }

// The same form serves each call, so init has to bind the new curve before exec shows it. exec
// returns when done has let the dialog close. Nothing here restores workingCopy after a cancel;
// the answer tells the caller whether to keep it.
bool EditCurve(TCurve& workingCopy, const parameters::TDeviceServices* services) {
  TFormEditCurve& form = FormEditCurve();
  form.init(workingCopy, services);
  return form.exec() == QDialog::Accepted;
}

}  // namespace dalu::curves
