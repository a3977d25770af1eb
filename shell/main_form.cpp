/*
 * Builds the program's MDI frame and connects its menus, idle start-up, cyclic update and closing
 * to the classes that do the work. The constructor runs FormCreate, which lays out the widgets,
 * reads the settings and then starts the idle handler and the timer, both of which call into
 * model_. Menu clicks pass through the barrier in AddItem to the command methods, which hand over
 * to the login roads, the window registry or the MDI helpers. The commander table and ChildParams
 * live in model_ and are shared with loginRoads_ by reference, so model_ must exist first.
 */
#include "shell/main_form.h"

#include <set>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include "devicelink/device_interface.h"
#include "parameters/device_services.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/mdi_area.h"
#include "platform/profile/ini_file.h"
#include "platform/rtl/exception.h"
#include "script/sl_object.h"
#include "shell/abstract_mdi_child.h"
#include "shell/mdi_commander.h"
#include "shell/password_dlg.h"
#include "shell/program_login.h"
#include "shell/script_loader.h"
#include "shell/window_registry.h"

namespace dalu::shell {

// Filled by ReadSettingsAndPlace and emptied by FormDestroy; null outside that span.
std::unique_ptr<profile::IniFile> SettingsFile;

namespace {

constexpr const char* kGridClass = "TMdiGridForm";
constexpr std::size_t kServerAnswerLength = 255;
constexpr int kProductPictureWidth = 61;

// Gives false as long as there is no DeviceInterface, so the step can be tried again later.
bool OpenDeviceInterface() { return devicelink::DeviceInterface != nullptr && devicelink::DeviceInterface->OpenStep(); }

TScriptLoader* Installer() {
  return dynamic_cast<TScriptLoader*>(TWindowRegistry::Global().GlobalForm(TScriptLoader::kClassName));
}

// Without an installer there are no paths to load.
bool LoadInstallerPaths() { return Installer() == nullptr || Installer()->LoadPaths(); }

void RunInstaller(const forms::FileDialog& dialog, std::uint8_t deviceIndex) {
  TScriptLoader* installer = Installer();
  // During a package launch this exception unwinds through the login road, which frees the login's
  // model and enables the menu item again, and is shown by the barrier in AddItem.
  if (installer == nullptr) throw rtl::Exception("The package installer has not been created");
  installer->Model().OpenDialog = dialog;
  installer->Install(deviceIndex);
}

// The product picture of the status bar: the slider over its coils.
QPixmap ProductPicture(int height) {
  QPixmap picture(kProductPictureWidth, height);
  picture.fill(QColor(0, 0, 128));
  QPainter painter(&picture);
  // The coils start at x = 4, 15, 26, 37 and 48, and the last ends at 56, inside the width of 61.
  // Heights are counted from the bottom edge, so the drawing stays at the base whatever the
  // height.
  for (int coil = 0; coil < 5; ++coil) painter.fillRect(4 + coil * 11, height - 7, 8, 4, QColor(192, 192, 192));
  painter.fillRect(16, height - 13, 26, 5, QColor(255, 255, 0));
  return picture;
}

}  // namespace

// Members are built in the order of their declaration: setup_ comes before model_, whose callbacks
// are chosen from it, and loginRoads_ comes last because its setup points into model_. The step
// functions are picked once, here; an empty one is replaced by the program's default.
TMainForm::TMainForm(Setup setup)
    : setup_(std::move(setup)),
      model_({setup_.openStep ? setup_.openStep : OpenDeviceInterface,
              setup_.loadPaths ? setup_.loadPaths : LoadInstallerPaths,
              [this] {
                if (setup_.freeSplash) setup_.freeSplash();
              },
              [this] { showMaximized(); }, [this] { return Children(); },
              [] { script::TSLAutoreleasePool::Current().Drain(); }}),
      idle_([this] { return model_.IdleStep(); }),
      mdiArea_(new QMdiArea),
      loginRoads_(LoginRoadsSetup()) {
  FormCreate();
}

TMainForm::~TMainForm() { FormDestroy(); }

// Whatever fails while the settings are read, the splash goes, the error is
// shown, and the idle handler, the hint and the menu updates are hooked all
// the same: without them the program would never start up.
void TMainForm::FormCreate() {
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* topPanel = new QFrame;
  topPanel->setFixedHeight(3);
  topPanel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  layout->addWidget(topPanel);
  layout->addWidget(mdiArea_);
  setCentralWidget(central);
  // The menus must exist before UpdateMenuItems and before a login, since both work on the items
  // stored here.
  CreateMenus();
  CreateStatusBar();
  try {
    ReadSettingsAndPlace();
  } catch (...) {
    const std::string message = forms::MessageOf(std::current_exception());
    if (setup_.freeSplash) setup_.freeSplash();
    // The barrier keeps a failure of the error box itself from leaving the constructor and
    // skipping the hooks below.
    forms::Guarded([&] { forms::ShowError(message); });
  }
  idle_.Start();
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this] { UpdateMenuItems(); });
  updateTimer_.setInterval(kUpdateIntervalMs);
  connect(&updateTimer_, &QTimer::timeout, this, [this] { UpdateTimerTimer(); });
  updateTimer_.start();
  setWindowTitle(kCaption);
  UpdateMenuItems();
}

void TMainForm::ReadSettingsAndPlace() {
  // Default-constructed QLocale objects then use a decimal point, 1.5 and not 1,5, whatever the
  // user's system is set to.
  QLocale::setDefault(QLocale::c());
  SettingsFile = std::make_unique<profile::IniFile>(setup_.settingsFile);
  model_.ApplySettings(ReadStartupSettings(*SettingsFile, setup_.isDeveloperCode));
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the settings still apply and the window just keeps its default geometry.
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const TWindowBounds bounds = MainWindowBounds(area.width(), area.height());
  // The bounds are computed from the size of the area alone, so its origin is added: with an area
  // starting at x = 60 and a Left of 10, the window starts at 70.
  setGeometry(area.left() + bounds.Left, area.top() + bounds.Top, bounds.Width, bounds.Height);
}

// The frame's children go after this window's own parts: their last signals
// must not reach it any more.
void TMainForm::FormDestroy() {
  // The base class deletes the area after members such as childItems_ are gone, so a late signal
  // would make UpdateMenuItems use a destroyed vector.
  disconnect(mdiArea_, nullptr, this, nullptr);
  // The destroyed connections were made on the subwindows themselves, so cutting those of the area
  // does not cover them.
  for (QMdiSubWindow* sub : mdiArea_->subWindowList()) disconnect(sub, nullptr, this, nullptr);
  idle_.Stop();
  updateTimer_.stop();
  SettingsFile.reset();
}

QMenu* TMainForm::AddMenu(const char* caption, const char* hint) {
  QMenu* menu = menuBar()->addMenu(caption);
  // The tip belongs to the menu's own action and comes back as a StatusTip event, which event()
  // puts on the status line.
  if (hint != nullptr) menu->menuAction()->setStatusTip(hint);
  return menu;
}

// Menu commands run behind the barrier: their errors are shown, never lost.
QAction* TMainForm::AddItem(QMenu* menu, const char* caption, const char* hint, const QKeySequence& shortcut,
                            void (TMainForm::*command)()) {
  QAction* item = menu->addAction(caption);
  if (hint != nullptr) item->setStatusTip(hint);
  item->setShortcut(shortcut);
  connect(item, &QAction::triggered, this, [this, command] { forms::Guarded([&] { (this->*command)(); }); });
  return item;
}

void TMainForm::CreateMenus() {
  QMenu* file = AddMenu("&File", "File related commands");
  loginItem_ = AddItem(file, "&Login...", "Login on device", QKeySequence("Ctrl+L"), &TMainForm::LoginClick);
  AddItem(file, "&Offline Edit...", "Edit a configuration offline", QKeySequence("Ctrl+O"), &TMainForm::Offline1Click);
  // childItems_ gathers the commands that need an open window, so that UpdateMenuItems can switch
  // them together.
  childItems_.push_back(AddItem(file, "&Close", "Close current file", {}, &TMainForm::CloseClick));
  file->addSeparator();
  AddItem(file, "E&xit", "Exit the application", QKeySequence("Alt+X"), &TMainForm::ExitClick);

  QMenu* special = AddMenu("&Special", nullptr);
  installItem_ = AddItem(special, "&Install Package", nullptr, {}, &TMainForm::InstallPackageClick);
  AddItem(special, "Software &Upgrade", nullptr, {}, &TMainForm::SoftwareUpgradeClick);
  AddItem(special, "&Create Grid", nullptr, {}, &TMainForm::CreateGridClick);
  AddItem(special, "&Show Server", nullptr, {}, &TMainForm::ShowServerClick);
  AddItem(special, "&Hide Server", nullptr, {}, &TMainForm::HideServerClick);

  QMenu* window = AddMenu("&Window", "Window related commands such as Tile and Cascade");
  childItems_.push_back(AddItem(window, "&Cascade", "Arrange windows to overlap", {}, &TMainForm::CascadeClick));
  childItems_.push_back(AddItem(window, "&Tile", "Arrange windows without overlap", {}, &TMainForm::TileClick));
  childItems_.push_back(AddItem(window, "&Arrange Icons", "Arrange window icons at bottom of main window", {},
                                &TMainForm::ArrangeIconsClick));
  childItems_.push_back(
      AddItem(window, "&Minimize All", "Minimize all windows", {}, &TMainForm::MinimizeAllClick));
  windowList_ = std::make_unique<forms::MdiWindowList>(*window, *mdiArea_);

  QMenu* help = AddMenu("&Help", "Help topics");
  AddItem(help, "&About", nullptr, {}, &TMainForm::AboutClick);
}

void TMainForm::CreateStatusBar() {
  statusLine_ = new QLabel;
  statusLine_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  statusBar()->addWidget(statusLine_, 1);
  auto* picture = new QLabel;
  picture->setFixedWidth(kProductPictureWidth);
  picture->setPixmap(ProductPicture(statusLine_->sizeHint().height()));
  statusBar()->addPermanentWidget(picture);
  statusBar()->setSizeGripEnabled(false);
}

QString TMainForm::StatusLine() const { return statusLine_->text(); }

void TMainForm::AddMdiChild(TAbstractMdiChild* window) {
  QMdiSubWindow* sub = mdiArea_->addSubWindow(window);
  // The list of children changes once the frame has let go of the window.
  connect(sub, &QObject::destroyed, this, [this] {
    // Queued, the update runs from the event loop after the subwindow's destructor has finished; a
    // direct call could still count the dying window.
    QMetaObject::invokeMethod(this, [this] { UpdateMenuItems(); }, Qt::QueuedConnection);
  });
  sub->show();
  UpdateMenuItems();
}

// The result is a snapshot of guarded pointers: an entry turns null when its window is destroyed
// while a caller walks the list. Widgets of other types are left out.
std::vector<QPointer<TAbstractMdiChild>> TMainForm::Children() const {
  std::vector<QPointer<TAbstractMdiChild>> children;
  for (const QPointer<QWidget>& child : forms::MdiChildren(*mdiArea_))
    if (auto* window = dynamic_cast<TAbstractMdiChild*>(child.data())) children.emplace_back(window);
  return children;
}

void TMainForm::UpdateMenuItems() {
  const bool anyChild = forms::MdiChildCount(*mdiArea_) > 0;
  for (QAction* item : childItems_) item->setEnabled(anyChild);
}

void TMainForm::ShowHint(const QString& hint) { statusLine_->setText(hint); }

void TMainForm::UpdateTimerTimer() { model_.UpdateTimerTimer(); }

bool TMainForm::event(QEvent* event) {
  // QMainWindow would show the tip as a temporary status bar message, which hides statusLine_
  // while it lasts, so the event ends here.
  if (event->type() == QEvent::StatusTip) {
    ShowHint(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

void TMainForm::changeEvent(QEvent* event) {
  // The event comes on losing the activation as well; isActiveWindow lets just the gain through.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
  QMainWindow::changeEvent(event);
}

void TMainForm::FormActivate() {
  if (model_.Activate()) showMaximized();
}

// Every window is asked first, in the frame's order, a commander's tool
// windows by their commander; one refusal keeps the program running with
// all its windows. Then they close without being asked again.
void TMainForm::closeEvent(QCloseEvent* event) {
  const std::vector<QPointer<TAbstractMdiChild>> children = Children();
  // Holds addresses for comparison and is never dereferenced. An empty slot adds a null entry,
  // which does no harm because null children are skipped before the lookup.
  std::set<const TAbstractMdiChild*> askedByCommander;
  for (const QPointer<TAbstractMdiChild>& child : children) {
    if (auto* commander = dynamic_cast<TMdiCommander*>(child.data()))
      for (const TMdiCommander::Slot& slot : commander->Slots()) askedByCommander.insert(slot.Child.data());
  }
  for (const QPointer<TAbstractMdiChild>& child : children) {
    // With a commander A, its tool window T and a separate grid G, A and G are asked here and T is
    // passed over. Nothing has been closed yet, so a refusal leaves the windows as they were.
    if (child != nullptr && askedByCommander.count(child.data()) == 0 && !child->CanClose()) return event->ignore();
  }
  for (const QPointer<TAbstractMdiChild>& child : children) {
    // The check is repeated because closing one window can destroy others later in the list.
    if (child != nullptr) child->CloseWithoutQuery();
  }
  event->accept();
  // Asks for the end of the program outright instead of relying on the last visible window having
  // closed.
  QCoreApplication::quit();
}

TLoginRoads::Setup TMainForm::LoginRoadsSetup() {
  TLoginRoads::Setup setup;
  // The span looks into model_'s own table, so a commander entered by the login roads is seen by
  // the model at once.
  setup.commanders = model_.Commanders;
  setup.childParams = &model_.ChildParams;
  // Read at each call, so a login uses the ID that is in the model at that moment.
  setup.loginIdText = [this] { return model_.LoginIdText; };
  setup.owner = this;
  setup.commanderClosed = [this](std::uint8_t deviceIndex) { model_.CommanderClosed(deviceIndex); };
  setup.login = [this](const std::string& id, std::unique_ptr<parameters::TDeviceServices>& services) {
    return Login(id, services);
  };
  setup.newModel = NewProgramModel;
  setup.openDialog = OpenDialog;
  // The item pointer is still null when this setup is built; the lambda reads the member when
  // called, after CreateMenus has set it.
  setup.enableLoginItem = [this](bool enabled) { loginItem_->setEnabled(enabled); };
  setup.enableInstallItem = [this](bool enabled) { installItem_->setEnabled(enabled); };
  setup.install = RunInstaller;
  return setup;
}

LoginResult TMainForm::Login(const std::string& id, std::unique_ptr<parameters::TDeviceServices>& services) {
  auto* dialog = dynamic_cast<TPasswordDlg*>(TWindowRegistry::Global().GlobalForm("TPasswordDlg"));
  if (dialog == nullptr) throw rtl::Exception("The login dialog has not been created");
  return dialog->Login(id, services);
}

void TMainForm::LoginClick() { loginRoads_.LoginClick(); }

void TMainForm::Offline1Click() { loginRoads_.Offline1Click(); }

void TMainForm::RunPackage() {
  // The four texts are matched by position alone: extension, filter, title, login ID. A swapped
  // pair would still compile.
  loginRoads_.RunPackage(
      {model_.PackageExtension, model_.PackageFilter, model_.PackageTitle, model_.PackageLoginId});
}

void TMainForm::CloseClick() { mdiArea_->closeActiveSubWindow(); }

// Goes through closeEvent, so the open windows can still refuse.
void TMainForm::ExitClick() { close(); }

// The values stay in the model after the launch, so calling RunPackage by itself repeats the last
// one chosen.
void TMainForm::PackageLaunch(const char* extension, const char* filter, const char* title, const char* loginId) {
  model_.PackageExtension = extension;
  model_.PackageFilter = filter;
  model_.PackageTitle = title;
  model_.PackageLoginId = loginId;
  RunPackage();
}

// Differs from the upgrade in the login ID as well as in the file type: "Install" here, "User"
// there.
void TMainForm::InstallPackageClick() {
  PackageLaunch("IPK", "Installation Package (*.ipk)|*.ipk", "Choose package to install", "Install");
}

void TMainForm::SoftwareUpgradeClick() {
  PackageLaunch("UPG", "Installation Package (*.upg)|*.upg", "Choose software upgrader", "User");
}

// The result tells whether the name is one handled here; for another name, window is left
// untouched.
bool TMainForm::CreateChildByName(const std::string& className, TAbstractMdiChild*& window) {
  if (className != kGridClass) return false;
  window = TWindowRegistry::Global().Create(className, this, model_.ChildParams);
  return true;
}

void TMainForm::CreateGridClick() {
  TAbstractMdiChild* window = nullptr;
  CreateChildByName(kGridClass, window);
}

// Does nothing without a device interface; the server's answer is received and dropped.
void TMainForm::ServerCommand(const std::string& command) {
  if (devicelink::DeviceInterface == nullptr) return;
  std::string answer;
  devicelink::DeviceInterface->ExecuteCommand(0, command, answer, kServerAnswerLength);
}

void TMainForm::ShowServerClick() { ServerCommand("ShowServer"); }

void TMainForm::HideServerClick() { ServerCommand("HideServer"); }

void TMainForm::CascadeClick() { forms::Cascade(*mdiArea_); }

void TMainForm::TileClick() { forms::Tile(*mdiArea_); }

void TMainForm::ArrangeIconsClick() { forms::ArrangeIcons(*mdiArea_); }

void TMainForm::MinimizeAllClick() { forms::MinimizeAll(*mdiArea_); }

void TMainForm::AboutClick() {
  // A missing about box makes the command do nothing, whereas a missing login dialog throws.
  if (auto* about = qobject_cast<QDialog*>(TWindowRegistry::Global().GlobalForm("TAboutBox"))) about->exec();
}

}  // namespace dalu::shell
