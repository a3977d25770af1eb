#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <QWidget>

#include "platform/rtl/flag_guard.h"
#include "shell/mdi_child_params.h"

namespace dalu::rtl {
class TextFileReader;
class TextFileWriter;
}  // namespace dalu::rtl

namespace dalu::shell {

// The common base of the MDI tool windows: the controller's model, the
// opener's two callbacks, a cyclic update that never runs twice at once, and
// the hooks for saving the window's state to a text file.
// A window class names itself in `kClassName` (the name it is registered,
// reported and saved under) and is created through CreateMdiChild.
class TAbstractMdiChild : public QWidget {
public:
  TAbstractMdiChild(QWidget* owner, const TMdiChildParams& params);

  virtual std::string ClassName() const = 0;

  // The window's state after its class name line, and back.
  virtual void SaveToFile(rtl::TextFileWriter& file);
  virtual void LoadFromFile(rtl::TextFileReader& file);
  // The default extension of the window's files (empty: none).
  virtual std::string Extension() const;
  virtual bool SetCaption(const std::string& text);
  // The window's cyclic work, run by Update.
  virtual void DoUpdate();

  // DoUpdate, unless the window is busy (a nested tick through a wait that
  // pumps events). Busy is cleared on every path.
  void Update();

  parameters::TDeviceServices* Services() const { return services_; }
  // The opener's model is going away: the window must not use it any more.
  void ClearServices() { services_ = nullptr; }
  // The configuration file the offline model was read from (empty online).
  const std::string& FileName() const { return fileName_; }

  bool Busy() const { return busy_; }
  // Busy for the scope of a long operation; the previous state comes back.
  [[nodiscard]] rtl::FlagGuard BusyGuard() { return rtl::FlagGuard(busy_); }

  // Whether the window agrees to close (its FormCloseQuery), asked before a
  // close; the commander asks every window of its controller first.
  bool CanClose() { return FormCloseQuery(); }
  // Closes a window whose close question has been answered already
  // (CanClose): the question is not asked a second time.
  void CloseWithoutQuery();
  // Restores the window when it is minimised and brings it to the front.
  void BringToFront();

  // The file convention of windows with files: the class name on the first
  // line, then the window's own state (SaveToFile). Loading reads and
  // answers the first line, then calls LoadFromFile on the second.
  void SaveWindowFile(const std::filesystem::path& path);
  std::string LoadWindowFile(const std::filesystem::path& path);

protected:
  // For a window whose model keeps the busy state itself.
  bool& BusyFlag() { return busy_; }

  // The close question of the window; the base agrees.
  virtual bool FormCloseQuery();
  // The window is closing (after its close question agreed).
  virtual void FormClose();

  void closeEvent(QCloseEvent* event) override;

private:
  // What shows the window: the MDI frame it was placed in, else itself.
  QWidget& Frame();

  parameters::TDeviceServices* services_;
  std::string fileName_;
  std::function<void(const std::string&)> onClosed_;
  bool busy_ = false;
  bool closed_ = false;
  bool queryAnswered_ = false;

  friend TAbstractMdiChild* ConstructMdiChild(const std::string&, const TMdiChildParams&,
                                              const std::function<TAbstractMdiChild*()>&);
  std::function<void(const std::string&, TAbstractMdiChild*)> onCreated_;
};

// Where created tool windows are shown: the main window places them in its
// MDI area. Without a host (tests) a window is left unshown.
void SetMdiHost(std::function<void(TAbstractMdiChild* window)> host);

// The construction convention of every tool window: `make` builds it; on
// success the window is shown through the host and OnCreated(class name,
// window) is called; when `make` raises, OnClosed(class name) is called, the
// message is shown (error beep and box) and nil is answered.
TAbstractMdiChild* ConstructMdiChild(const std::string& className, const TMdiChildParams& params,
                                     const std::function<TAbstractMdiChild*()>& make);

template <class Window>
Window* CreateMdiChild(QWidget* owner, const TMdiChildParams& params) {
  return static_cast<Window*>(
      ConstructMdiChild(Window::kClassName, params, [&] { return new Window(owner, params); }));
}

}  // namespace dalu::shell
