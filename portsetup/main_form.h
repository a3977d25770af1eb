#pragma once

#include <filesystem>

#include <QWidget>

#include "portsetup/port_setup.h"

class QFrame;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace dalu::portsetup {

// The COM setup dialog: a fixed 362 x 186 dialog in the centre of the
// screen that shows a TPortSetup. OK writes and closes, Cancel and the
// close box close without writing.
class TForm1 : public QWidget {
  Q_OBJECT

public:
  static constexpr int kClientWidth = 362;
  static constexpr int kClientHeight = 186;
  static constexpr int kItemHeight = 16;

  explicit TForm1(const std::filesystem::path& settingsFile);

  const TPortSetup& Setup() const { return setup_; }

  QGroupBox* GroupBox1() const { return groupBox1_; }
  QListWidget* CheckListBox1() const { return checkListBox1_; }
  QFrame* Panel1() const { return panel1_; }
  QPlainTextEdit* Memo1() const { return memo1_; }
  QPushButton* OK() const { return ok_; }
  QPushButton* Button2() const { return button2_; }

private:
  void CreateControls();
  void PlaceInTheCentre();
  void ShowTicks();

  void FormCreate();
  void OKClick();
  void Button2Click();
  void CheckListBox1Change(QListWidgetItem* item);

  TPortSetup setup_;
  QGroupBox* groupBox1_;
  QListWidget* checkListBox1_;
  QFrame* panel1_;
  QPlainTextEdit* memo1_;
  QPushButton* ok_;
  QPushButton* button2_;
};

}  // namespace dalu::portsetup
