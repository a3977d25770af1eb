#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "curves/curve_inspector.h"
#include "shell/abstract_mdi_child.h"

class QHeaderView;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace dalu::curves {

// "Curve-Inspector": the curve list and the download list of one
// controller side by side, with the buttons that load, upload, create,
// edit, join, move, save and download curves and tables.
class TMdiCurveForm : public shell::TAbstractMdiChild, private TCurveInspectorView {
public:
  static constexpr const char* kClassName = "TMdiCurveForm";

  TMdiCurveForm(QWidget* owner, const shell::TMdiChildParams& params);
  ~TMdiCurveForm() override;

  std::string ClassName() const override { return kClassName; }

  // Where the program's flash lies (the settings file's FlashInfo).
  static void SetFlashBase(std::uint32_t flashBase);

  TCurveInspector& Model() { return *model_; }
  QToolButton* ButtonOf(TInspectorButton button) const { return buttons_[static_cast<int>(button)]; }
  QListWidget* CurveBox() const { return curveBox_; }
  QListWidget* SaveBox() const { return saveBox_; }
  QPlainTextEdit* StatusMemo() const { return statusMemo_; }

protected:
  bool FormCloseQuery() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void WriteToMemo(const std::string& line) override;
  void SetHourglass(bool on) override;
  void EnableForm(bool enabled) override;
  void FocusList(TInspectorList list) override;
  void ButtonsChanged() override;
  void ListsChanged() override;

  void BuildLists();
  void BuildButtons();
  QListWidget* BoxOf(TInspectorList list) const;
  TInspectorList ListOf(QObject* object) const;
  void SyncList(TInspectorList list);
  void SelectionChanged(TInspectorList list);

  std::unique_ptr<TCurveInspector> model_;
  QHeaderView* curveHeader_ = nullptr;
  QHeaderView* saveHeader_ = nullptr;
  QListWidget* curveBox_ = nullptr;
  QListWidget* saveBox_ = nullptr;
  QPlainTextEdit* statusMemo_ = nullptr;
  std::array<QToolButton*, static_cast<int>(TInspectorButton::Count)> buttons_{};
  bool syncing_ = false;
  int hourglass_ = 0;
};

}  // namespace dalu::curves
