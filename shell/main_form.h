#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QMainWindow>
#include <QTimer>

#include "platform/forms/idle_handler.h"
#include "platform/forms/prompts.h"
#include "shell/login_roads.h"
#include "shell/main_form_model.h"
#include "shell/password_login.h"

class QLabel;
class QMdiArea;
class QMenu;

namespace dalu::profile {
class IniFile;
}
namespace dalu::forms {
class MdiWindowList;
}

namespace dalu::shell {

class TAbstractMdiChild;

// The program-wide reader of CORDALU.INI, open from the main window's
// creation to its destruction.
extern std::unique_ptr<profile::IniFile> SettingsFile;

// The MDI frame of the configuration program: menus for the logins, the
// installer and the server, the tool windows inside, the start-up sequence
// in its idle handler and the cyclic update of the tool windows.
class TMainForm : public QMainWindow {
public:
  static constexpr const char* kCaption = "Corvak-Dalu R1.3.12";
  static constexpr int kUpdateIntervalMs = 1000;

  struct Setup {
    std::filesystem::path settingsFile;
    DeveloperCodeCheck isDeveloperCode;
    // Frees the splash form; asking twice frees it once.
    std::function<void()> freeSplash;
    // One step of the device link's open sequence (default: the program's
    // DeviceInterface).
    std::function<bool()> openStep;
    // The installer's paths (default: the global package installer's).
    std::function<bool()> loadPaths;
  };

  explicit TMainForm(Setup setup);
  ~TMainForm() override;

  TMainFormModel& Model() { return model_; }
  QMdiArea& MdiArea() const { return *mdiArea_; }
  // Where SetMdiHost puts the tool windows.
  void AddMdiChild(TAbstractMdiChild* window);
  // The status line at the bottom.
  QString StatusLine() const;
  // The idle handler of the start-up sequence.
  const forms::IdleHandler& Idle() const { return idle_; }
  // The open dialog of the offline editing.
  const forms::FileDialog OpenDialog{"Open", "Configuration File (*.cfg)|*.cfg", 1, "cfg", {}, {}};

  // The login dialog's login (the global TPasswordDlg): 1 with the new,
  // opened model in `services`, 2 when cancelled or failed.
  LoginResult Login(const std::string& id, std::unique_ptr<parameters::TDeviceServices>& services);

  // Menu commands.
  void LoginClick();
  void Offline1Click();
  void CloseClick();
  void ExitClick();
  void InstallPackageClick();
  void SoftwareUpgradeClick();
  void RunPackage();
  void CreateGridClick();
  void ShowServerClick();
  void HideServerClick();
  void CascadeClick();
  void TileClick();
  void ArrangeIconsClick();
  void MinimizeAllClick();
  void AboutClick();

  // "TMdiGridForm": the parameter grid with this window as owner and
  // ChildParams; true when the name is one the main window creates.
  bool CreateChildByName(const std::string& className, TAbstractMdiChild*& window);
  void UpdateMenuItems();
  void ShowHint(const QString& hint);
  void UpdateTimerTimer();

protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void FormCreate();
  TLoginRoads::Setup LoginRoadsSetup();
  void FormActivate();
  void FormDestroy();
  void ReadSettingsAndPlace();
  void CreateMenus();
  void CreateStatusBar();
  QMenu* AddMenu(const char* caption, const char* hint);
  QAction* AddItem(QMenu* menu, const char* caption, const char* hint, const QKeySequence& shortcut,
                   void (TMainForm::*command)());
  void ServerCommand(const std::string& command);
  void PackageLaunch(const char* extension, const char* filter, const char* title, const char* loginId);
  std::vector<QPointer<TAbstractMdiChild>> Children() const;

  Setup setup_;
  TMainFormModel model_;
  forms::IdleHandler idle_;
  QTimer updateTimer_;
  QMdiArea* mdiArea_;
  QLabel* statusLine_ = nullptr;
  std::unique_ptr<forms::MdiWindowList> windowList_;
  std::vector<QAction*> childItems_;
  QAction* loginItem_ = nullptr;
  QAction* installItem_ = nullptr;
  TLoginRoads loginRoads_;
};

}  // namespace dalu::shell
