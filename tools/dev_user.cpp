/*
 * Shows a small child window whose four buttons start, stop, load and reset the program of an open
 * device. A click, or a letter key that clicks the button, goes through RunCommand, which lets one
 * command run at a time and passes it to ShowingFailure. The commands reach the device through
 * Model(), and a load also reports its progress in a separate box picked by LoadView(). The busy
 * state is shared with closing: the window refuses to close while a command runs.
 */
#include "tools/dev_user.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QToolButton>

#include "parameters/device_services.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/exception.h"
#include "shell/load_view_box.h"
#include "shell/window_registry.h"
#include "tools/program_load.h"
#include "tools/show_failure.h"
#include "tools/tool_glyphs.h"

namespace dalu::tools {

namespace {

constexpr int kClientWidth = 268;
constexpr int kClientHeight = 34;
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 4;
constexpr int kCaptionMargin = 70;

// A QPointer turns null when its box is destroyed, so LoadView() then falls through to its next
// source instead of using a dead box.
QPointer<shell::TLoadViewBox>& InstalledLoadView() {
  static QPointer<shell::TLoadViewBox> box;
  return box;
}

QToolButton* SpeedButton(QWidget* panel, const char* name, const char* caption, const char* hint,
                         const QIcon& picture) {
  auto* button = new QToolButton(panel);
  button->setObjectName(name);
  button->setText(caption);
  button->setToolTip(hint);
  button->setIcon(picture);
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Without focus on the buttons a click leaves the keyboard with the window, whose keyPressEvent
  // handles the letter keys.
  button->setFocusPolicy(Qt::NoFocus);
  button->resize(kButtonWidth, kButtonHeight);
  return button;
}

// Disables a button for the scope of its command.
class DisabledWhile {
public:
  explicit DisabledWhile(QToolButton& button) : button_(&button) { button_->setEnabled(false); }
  ~DisabledWhile() {
    // The button can be destroyed while its command runs; the QPointer is null then and there is
    // nothing to enable.
    if (button_) button_->setEnabled(true);
  }
  DisabledWhile(const DisabledWhile&) = delete;
  DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
  QPointer<QToolButton> button_;
};

// The load's progress in the "Load View" window, the main window disabled
// meanwhile.
class LoadViewStatus : public TLoadStatus {
public:
  LoadViewStatus(shell::TLoadViewBox& box, QWidget* mainWindow) : box_(&box), mainWindow_(mainWindow) {}

  void Begin() override {
    box_->Memo1().clear();
    box_->ShowCentred();
    if (mainWindow_) mainWindow_->setEnabled(false);
  }
  void AddLine(const std::string& line) override {
    box_->Memo1().appendPlainText(QString::fromStdString(line));
  }
  void AppendToLastLine(const std::string& text) override {
    // appendPlainText would start a new paragraph, so the text goes in at the document's end
    // instead: "Block 1" followed by " ok" gives the single line "Block 1 ok".
    QTextCursor cursor(box_->Memo1().document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString::fromStdString(text));
  }
  void End() override {
    // The main window is enabled before the box hides, since a disabled window can't take the
    // activation the box gives up. Both pointers are checked because either window may be gone by
    // the end of a load.
    if (mainWindow_) {
      mainWindow_->setEnabled(true);
      mainWindow_->show();
    }
    if (box_) box_->hide();
  }

private:
  QPointer<shell::TLoadViewBox> box_;
  QPointer<QWidget> mainWindow_;
};

}  // namespace

void SetLoadViewBox(shell::TLoadViewBox* box) { InstalledLoadView() = box; }

TMdiDevUser::TMdiDevUser(QWidget* owner, const shell::TMdiChildParams& params)
    : shell::TAbstractMdiChild(owner, params) {
  setObjectName("MdiDevUser");
  setFocusPolicy(Qt::StrongFocus);
  auto* panel1 = new QFrame(this);
  panel1->setObjectName("Panel1");
  panel1->setFrameShape(QFrame::Panel);
  panel1->setFrameShadow(QFrame::Raised);
  startSpBtn_ = SpeedButton(panel1, "StartSpBtn", "&Start", "Start Program", StartGlyph());
  stopSpBtn_ = SpeedButton(panel1, "StopSpBtn", "S&top", "Stop Program", StopGlyph());
  loadSpBtn_ = SpeedButton(panel1, "LoadSpBtn", "&Load", "Download", LoadGlyph());
  resetSpBtn_ = SpeedButton(panel1, "ResetSpBtn", "&Reset", "Reset Device", ResetGlyph());
  connect(startSpBtn_, &QToolButton::clicked, this, [this] { StartSpBtnClick(); });
  connect(stopSpBtn_, &QToolButton::clicked, this, [this] { StopSpBtnClick(); });
  connect(loadSpBtn_, &QToolButton::clicked, this, [this] { LoadSpBtnClick(); });
  connect(resetSpBtn_, &QToolButton::clicked, this, [this] { ResetSpBtnClick(); });
  // FitToCaption compares the caption with the current width and places the panel and buttons, so
  // it comes last, after they exist and the base size is set.
  setFixedSize(kClientWidth, kClientHeight);
  FitToCaption();
}

TMdiDevUser::~TMdiDevUser() = default;

parameters::TDeviceServices& TMdiDevUser::Model() const {
  // Each command calls Model() inside RunCommand, so this exception is raised within
  // ShowingFailure.
  if (Services() == nullptr) throw rtl::Exception("Device not open!");
  return *Services();
}

shell::TLoadViewBox& TMdiDevUser::LoadView() {
  // An installed box comes first, then the registered global form, and last a box of this window's
  // own, made on first need and kept for later loads.
  if (InstalledLoadView()) return *InstalledLoadView();
  // The program's one box, once the program has made its global forms.
  if (auto* box = dynamic_cast<shell::TLoadViewBox*>(shell::TWindowRegistry::Global().GlobalForm("TLoadViewBox"))) {
    return *box;
  }
  if (!ownLoadView_) ownLoadView_ = std::make_unique<shell::TLoadViewBox>(window());
  return *ownLoadView_;
}

void TMdiDevUser::FitToCaption() {
  const int captionWidth = QFontMetrics(font()).horizontalAdvance(windowTitle());
  // The window only grows: at width 268 a caption of up to 198 pixels fits, one of 230 widens it
  // to 300, and a shorter title later leaves it at 300.
  if (captionWidth > width() - kCaptionMargin) setFixedSize(captionWidth + kCaptionMargin, kClientHeight);
  findChild<QFrame*>("Panel1")->setGeometry(rect());
  // Five equal gaps surround the four buttons. Width 268 leaves 12 pixels, so the gap is 2 and the
  // buttons start at 2, 68, 134 and 200; the remainder stays at the right.
  const int gap = (width() - 4 * kButtonWidth) / 5;
  int left = gap;
  for (QToolButton* button : {startSpBtn_, stopSpBtn_, loadSpBtn_, resetSpBtn_}) {
    button->move(left, kButtonTop);
    left += gap + kButtonWidth;
  }
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->adjustSize();
}

// The commander names the window after it was made: the width follows then.
void TMdiDevUser::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowTitleChange) FitToCaption();
  shell::TAbstractMdiChild::changeEvent(event);
}

void TMdiDevUser::RunCommand(const std::function<void()>& command) {
  // A command requested while another runs is dropped, not queued. The guard below lasts until
  // this method returns, so it also covers the time a question or file dialog is open.
  if (Busy()) return;
  const auto busy = BusyGuard();
  ShowingFailure(command);
}

void TMdiDevUser::StartSpBtnClick() {
  RunCommand([this] {
    DisabledWhile disabled(*startSpBtn_);
    Model().StartProgram(kProgramStart);
  });
}

void TMdiDevUser::StopSpBtnClick() {
  RunCommand([this] {
    DisabledWhile disabled(*stopSpBtn_);
    Model().StopProgram();
  });
}

void TMdiDevUser::ResetSpBtnClick() {
  RunCommand([this] {
    // The question comes before the button is disabled and the device is asked for, so any answer
    // but Yes leaves both untouched.
    if (forms::Ask(forms::BoxType::Confirmation, "Reset device?", {forms::Button::Yes, forms::Button::No}) !=
        forms::Button::Yes)
      return;
    DisabledWhile disabled(*resetSpBtn_);
    Model().ResetDevice();
  });
}

void TMdiDevUser::LoadSpBtnClick() {
  RunCommand([this] {
    forms::FileDialog dialog;
    dialog.filter = kFileFilter;
    const std::optional<std::string> fileName = forms::CurrentPrompts().OpenFile(dialog);
    if (!fileName) return;
    LoadViewStatus status(LoadView(), window());
    // Model() is evaluated before LoadUserProgram starts, so without a device it throws after the
    // file was chosen but before the progress box is shown.
    LoadUserProgram(Model(), *fileName, status);
  });
}

void TMdiDevUser::keyPressEvent(QKeyEvent* event) {
  const QString key = event->text().toUpper();
  // The letters are those marked in the captions, where Stop uses T because Start has S. They work
  // without Alt and in either case.
  QToolButton* button = key == "S"   ? startSpBtn_
                        : key == "T" ? stopSpBtn_
                        : key == "L" ? loadSpBtn_
                        : key == "R" ? resetSpBtn_
                                     : nullptr;
  if (button == nullptr) return shell::TAbstractMdiChild::keyPressEvent(event);
  event->accept();
  // click() does nothing on a disabled button and otherwise takes the same path as the mouse, busy
  // check included.
  button->click();
}

bool TMdiDevUser::FormCloseQuery() {
  // A running command still uses this window and its buttons, so closing has to wait until it has
  // returned.
  if (!Busy()) return true;
  forms::Beep();
  return false;
}

}  // namespace dalu::tools
