/*
 * Builds one row of tool buttons for a device model and keeps a slot for each, which ties the
 * button to its hot key, its window class and the window it opened. Clicks and hot keys both end
 * in CreateChild, which raises the open window or asks the registry for a new one. The window
 * reports back through ChildCreated and ChildClosed, which find the slot by class name and so keep
 * button and slot in step. FormCloseQuery settles whether closing may go on; FormClose then closes
 * the tools before it reports the logoff.
 */
#include "shell/mdi_commander.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QToolButton>

#include "parameters/device_services.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/exception.h"
#include "shell/window_registry.h"

namespace dalu::shell {

TMdiCommander::TMdiCommander(QWidget* owner, const TMdiChildParams& params)
    : TAbstractMdiChild(owner, params), toolspanel_(new QFrame(this)) {
  setObjectName("MdiCommander");
  toolspanel_->setObjectName("Toolspanel");
  toolspanel_->setFrameShape(QFrame::StyledPanel);
  toolspanel_->setFrameShadow(QFrame::Raised);
  // Key preview: the buttons never take the focus, so every key press
  // reaches the window first.
  setFocusPolicy(Qt::StrongFocus);
  // The base class has taken params by now, so Services() can be read. With null Services, Model()
  // throws here and no commander comes into being.
  FormCreate();
}

// The tool windows are gone before the model they used.
TMdiCommander::~TMdiCommander() {
  // Members are destroyed after this body and the base class after them, so a tool window left to
  // the base would outlive ownModel_. A slot without a window holds null, which delete ignores.
  for (Slot& slot : slots_) delete slot.Child.data();
}

// Until this succeeds the commander only borrows its model. On a mismatch the exception also frees
// the model passed in, because the parameter owns it.
void TMdiCommander::AdoptServices(std::unique_ptr<parameters::TDeviceServices> model) {
  if (model.get() != Services()) throw rtl::Exception("The commander's model must be its Services");
  ownModel_ = std::move(model);
}

parameters::TDeviceServices& TMdiCommander::Model() const {
  if (Services() == nullptr) throw rtl::Exception("The commander has no device model");
  return *Services();
}

// Slots are filled from index 0 without gaps, so the first null button ends the count: with slots
// 0 to 4 filled the result is 5, which is also the next free index.
int TMdiCommander::SlotCount() const {
  int count = 0;
  while (count < kCommanderSlotCount && slots_[count].Button != nullptr) ++count;
  return count;
}

void TMdiCommander::FormCreate() {
  parameters::TDeviceServices& model = Model();
  // The title must be set before CreateButtons, since SizeToButtons measures it.
  setWindowTitle(QString::fromStdString(CommanderCaption(model)));
  offline_ = model.Port() == parameters::PortOffline;
  CreateButtons(model.Factory() == nullptr, offline_);
}

void TMdiCommander::CreateButtons(bool noTree, bool offline) {
  for (const TToolButtonSpec& entry : CommanderButtons(noTree, offline)) AddButton(entry);
  SizeToButtons();
}

void TMdiCommander::AddButton(const TToolButtonSpec& entry) {
  // The limit is checked before the button is created, so a refused entry leaves no stray widget
  // on the panel.
  const int index = SlotCount();
  // The last slot stays without a button: it ends the list.
  if (index >= kCommanderSlotCount - 1) throw rtl::Exception("Too many tool buttons");
  auto* button = new QToolButton(toolspanel_);
  button->setObjectName(QString::fromStdString(entry.Name));
  button->setText(QString::fromStdString(entry.Caption));
  button->setToolTip(QString::fromStdString(entry.Hint));
  button->setFocusPolicy(Qt::NoFocus);
  button->setGeometry(TCommanderLayout::ButtonLeft(index), TCommanderLayout::kButtonTop,
                      TCommanderLayout::kButtonWidth, TCommanderLayout::kButtonHeight);
  // The lambda holds the button, not its index; CreateChild looks up the slot at click time.
  connect(button, &QToolButton::clicked, this, [this, button] { NewButtonClick(button); });
  slots_[index] = Slot{button, entry.HotKey, entry.ClassName(), nullptr, entry.Hint};
}

void TMdiCommander::SizeToButtons() {
  const int captionWidth = QFontMetrics(font()).horizontalAdvance(windowTitle());
  const TCommanderLayout layout = LayoutCommander(SlotCount(), captionWidth);
  toolspanel_->setGeometry(layout.panelLeft, layout.panelTop, layout.panelWidth, layout.panelHeight);
  // A fixed size keeps the user from resizing the bar away from its buttons.
  setFixedSize(layout.clientWidth, layout.clientHeight);
}

// Called from a Qt signal, which an exception must not pass through, hence the guard.
void TMdiCommander::NewButtonClick(QToolButton* button) {
  forms::Guarded([&] { CreateChild(button); });
}

void TMdiCommander::CreateChild(QToolButton* button) {
  Slot* slot = SlotOfButton(button);
  if (slot == nullptr) return;
  if (slot->Child) return slot->Child->BringToFront();
  // Slot.Child stays null until ChildCreated runs. Disabling the button keeps a second click or
  // hot key from starting another window of the same class meanwhile.
  slot->Button->setEnabled(false);
  const TMdiChildParams params{
      Services(),
      [this](const std::string& className, TAbstractMdiChild* window) { ChildCreated(className, window); },
      [this](const std::string& className) { ChildClosed(className); }, FileName()};
  // A class the registry lacks fails like a construction: ChildClosed
  // enables the button again.
  TWindowRegistry::Global().Create(slot->ClassName, this, params);
}

void TMdiCommander::ChildCreated(const std::string& className, TAbstractMdiChild* window) {
  Slot* slot = SlotOfClass(className);
  if (slot == nullptr) return;
  slot->Button->setEnabled(true);
  // The QPointer turns null by itself if the window is destroyed, so the slot never holds a
  // dangling pointer.
  slot->Child = window;
  window->setWindowTitle(QString::fromStdString(ToolCaption(slot->Hint, Model())));
}

// Serves both a closed window and a failed creation, where Child was null already. Repeating the
// call leaves the same state, which FormClose relies on.
void TMdiCommander::ChildClosed(const std::string& className) {
  Slot* slot = SlotOfClass(className);
  if (slot == nullptr) return;
  slot->Button->setEnabled(true);
  slot->Child = nullptr;
}

// The first matching slot wins. The key counts as handled even when the button is disabled and
// click() does nothing.
bool TMdiCommander::FormKeyPress(char key) {
  for (int index = 0; index < SlotCount(); ++index) {
    if (IsHotKey(key, slots_[index].HotKey)) {
      slots_[index].Button->click();
      return true;
    }
  }
  return false;
}

void TMdiCommander::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // Arrow and function keys carry no text, and a character such as U+00E4 lies outside ASCII; both
  // go to the base class.
  if (text.size() == 1 && text[0].unicode() < 0x80 && FormKeyPress(static_cast<char>(text[0].unicode())))
    return event->accept();
  TAbstractMdiChild::keyPressEvent(event);
}

bool TMdiCommander::FormCloseQuery() {
  // A busy tool refuses the close with a beep, before the user is asked anything.
  if (AnyChildBusy()) {
    forms::Beep(forms::BeepKind::Default);
    return false;
  }
  if (forms::Ask(forms::BoxType::Warning, LogoffQuestion(Model().Port()), {forms::Button::Yes, forms::Button::No}) !=
      forms::Button::Yes)
    return false;
  // Each tool window has its say (unsaved curves, a running inspector), in
  // slot order; one refusal keeps them all open.
  for (int index = 0; index < SlotCount(); ++index) {
    if (slots_[index].Child && !slots_[index].Child->CanClose()) return false;
  }
  return true;
}

void TMdiCommander::FormClose() {
  for (int index = 0; index < SlotCount(); ++index) {
    // The local copy keeps its own guard on the window while ChildClosed clears the one in the
    // slot.
    if (const QPointer<TAbstractMdiChild> child = slots_[index].Child) {
      child->CloseWithoutQuery();
      ChildClosed(slots_[index].ClassName);
    }
  }
  // Comes last, when the tools are closed; the model must still exist here to give its port.
  if (onLogoff_) onLogoff_(Model().Port());
}

bool TMdiCommander::AnyChildBusy() const {
  for (int index = 0; index < SlotCount(); ++index) {
    if (slots_[index].Child && slots_[index].Child->Busy()) return true;
  }
  return false;
}

TMdiCommander::Slot* TMdiCommander::SlotOfButton(const QToolButton* button) {
  for (int index = 0; index < SlotCount(); ++index) {
    if (slots_[index].Button == button) return &slots_[index];
  }
  return nullptr;
}

// Class names act as keys: the first match is taken, so each button needs a class of its own.
TMdiCommander::Slot* TMdiCommander::SlotOfClass(const std::string& className) {
  for (int index = 0; index < SlotCount(); ++index) {
    if (slots_[index].ClassName == className) return &slots_[index];
  }
  return nullptr;
}

// In the main window's MDI area the command bar keeps a single border with
// its system menu and minimise box only, at the size of its buttons.
bool TMdiCommander::event(QEvent* event) {
  // Placing the bar in an MDI area gives it a QMdiSubWindow as parent, and this event is the
  // moment to adjust that frame.
  if (event->type() == QEvent::ParentChange) FitFrame();
  return TAbstractMdiChild::event(event);
}

void TMdiCommander::FitFrame() {
  auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (frame == nullptr) return;
  frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  frame->adjustSize();
}

}  // namespace dalu::shell
