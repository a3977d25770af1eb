#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QPointer>

#include "shell/abstract_mdi_child.h"
#include "shell/commander_bar.h"

class QToolButton;
class QFrame;

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::shell {

// The command bar of one logged-in controller (or of the configuration
// opened offline): one button per tool window, each with a hot key, opening
// that tool for this controller or raising it when it is open. It keeps
// track of the tool windows it opened; closing it (after its question)
// closes them all and logs the controller off.
// Created like every tool window (CreateMdiChild) with the login's model
// as its Services.
class TMdiCommander : public TAbstractMdiChild {
public:
  static constexpr const char* kClassName = "TMdiCommander";

  struct Slot {
    QToolButton* Button = nullptr;
    char HotKey = 0;
    std::string ClassName;
    QPointer<TAbstractMdiChild> Child;
    std::string Hint;
  };

  TMdiCommander(QWidget* owner, const TMdiChildParams& params);
  ~TMdiCommander() override;

  std::string ClassName() const override { return kClassName; }

  // Called with the controller's device index once the commander has
  // closed (the main window frees that index).
  void SetOnLogoff(std::function<void(std::uint8_t port)> onLogoff) { onLogoff_ = std::move(onLogoff); }
  // The login's model belongs to its commander: it is kept until the
  // commander is freed. It must be the model of the commander's Services.
  void AdoptServices(std::unique_ptr<parameters::TDeviceServices> model);

  bool Offline() const { return offline_; }
  const std::array<Slot, kCommanderSlotCount>& Slots() const { return slots_; }
  // The slots in use, before the first one without a button.
  int SlotCount() const;
  QFrame& Toolspanel() const { return *toolspanel_; }

  // Opens the tool of the button's slot, or raises it when it is open.
  void CreateChild(QToolButton* button);

protected:
  bool FormCloseQuery() override;
  void FormClose() override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

private:
  void FormCreate();
  void CreateButtons(bool noTree, bool offline);
  void AddButton(const TToolButtonSpec& entry);
  void SizeToButtons();
  void NewButtonClick(QToolButton* button);
  void ChildCreated(const std::string& className, TAbstractMdiChild* window);
  void ChildClosed(const std::string& className);
  // Answers whether the key was a hot key (the slot's tool is opened).
  bool FormKeyPress(char key);
  Slot* SlotOfButton(const QToolButton* button);
  Slot* SlotOfClass(const std::string& className);
  bool AnyChildBusy() const;
  void FitFrame();

  parameters::TDeviceServices& Model() const;

  bool offline_ = false;
  std::array<Slot, kCommanderSlotCount> slots_;
  QFrame* toolspanel_;
  std::function<void(std::uint8_t)> onLogoff_;
  std::unique_ptr<parameters::TDeviceServices> ownModel_;
};

}  // namespace dalu::shell
