/*
 * Builds the dialog's widgets once, in the constructor, and keeps the check list in step with
 * setup_, which holds the ticks. Ticks travel from the settings file through setup_ and ShowTicks
 * to the rows; a click travels back through CheckListBox1Change into setup_ and reaches the file
 * only in OKClick. The rows have to exist before FormCreate runs, since ShowTicks reaches for each
 * of them by number.
 */
#include "portsetup/main_form.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "platform/forms/exception_barrier.h"

namespace dalu::portsetup {
namespace {

constexpr QRect kCheckListBox1Rect{5, 22, 111, 132};
constexpr QRect kPanel1Rect{116, 22, 240, 132};
constexpr QRect kMemo1Rect{8, 35, 225, 57};
constexpr QRect kOKRect{94, 161, 89, 19};
constexpr QRect kButton2Rect{189, 161, 89, 19};
constexpr int kMemoMargin = 2;
constexpr int kLargestFontPixels = 13;
constexpr int kSmallestFontPixels = 8;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Each line is measured without the blanks at its end, which show nothing and would only force a
// smaller font.
int WidestWarningLine(const QFont& font) {
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const char* line : TPortSetup::kWarningLines)
    widest = std::max(widest, metrics.horizontalAdvance(QString(line).trimmed()));
  return widest;
}

// "System, 13" has no counterpart here: the platform's dialog font at the
// largest pixel size, up to 13, at which every warning line fits the memo
// on one line, so that the dialog keeps its geometry.
QFont DialogFont() {
  QFont font = QApplication::font();
  // The width to fit is 225 - 2 * 2 = 221 pixels. When no size fits, the font is left at the
  // smallest, 8.
  for (int pixels = kLargestFontPixels; pixels >= kSmallestFontPixels; --pixels) {
    font.setPixelSize(pixels);
    if (WidestWarningLine(font) <= kMemo1Rect.width() - 2 * kMemoMargin) break;
  }
  return font;
}

// The memo takes no input, but its warning is there to be read: the text of
// an enabled memo on the face of the panel.
QPalette NoticePalette(QPalette palette) {
  palette.setColor(QPalette::Disabled, QPalette::Text, palette.color(QPalette::Active, QPalette::Text));
  palette.setColor(QPalette::Disabled, QPalette::Base, Qt::transparent);
  return palette;
}

}  // namespace

TForm1::TForm1(const std::filesystem::path& settingsFile) : setup_(settingsFile) {
  setWindowTitle(TPortSetup::kCaption);
  // This call replaces the whole set of flags, so each part of the title bar that is wanted has to
  // be named.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  setFont(DialogFont());
  QPalette buttonFace = palette();
  buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
  setPalette(buttonFace);
  setAutoFillBackground(true);
  CreateControls();
  PlaceInTheCentre();
  forms::Guarded([this] { FormCreate(); });
}

void TForm1::CreateControls() {
  // Each control gets a parent, which deletes it; the members are plain pointers that own nothing.
  groupBox1_ = new QGroupBox(TPortSetup::kGroupCaption, this);
  groupBox1_->setGeometry(rect());

  checkListBox1_ = new QListWidget(groupBox1_);
  checkListBox1_->setGeometry(kCheckListBox1Rect);
  checkListBox1_->setUniformItemSizes(true);
  for (int port = 1; port <= TPortSelection::kPortCount; ++port) {
    // Naming the list as parent appends the item, so port k stands in row k - 1. ShowTicks and
    // CheckListBox1Change count on that order.
    auto* item = new QListWidgetItem(Text(TPortSelection::PortName(port)), checkListBox1_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // An item has a check box only once a check state is set on it.
    item->setCheckState(Qt::Unchecked);
    // Eight rows of 16 pixels take 128 of the list's 132.
    item->setSizeHint(QSize(0, kItemHeight));
  }

  panel1_ = new QFrame(groupBox1_);
  panel1_->setGeometry(kPanel1Rect);
  panel1_->setFrameStyle(QFrame::Panel | QFrame::Raised);

  memo1_ = new QPlainTextEdit(panel1_);
  memo1_->setGeometry(kMemo1Rect);
  memo1_->setFrameShape(QFrame::NoFrame);
  memo1_->document()->setDocumentMargin(kMemoMargin);
  memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (const char* line : TPortSetup::kWarningLines) memo1_->appendPlainText(line);
  memo1_->setEnabled(false);
  memo1_->setPalette(NoticePalette(memo1_->palette()));

  ok_ = new QPushButton(TPortSetup::kOkCaption, groupBox1_);
  ok_->setGeometry(kOKRect);
  button2_ = new QPushButton(TPortSetup::kCancelCaption, groupBox1_);
  button2_->setGeometry(kButton2Rect);

  // Exceptions must not travel through Qt's event loop, so the handler that writes the file runs
  // under Guarded.
  connect(ok_, &QPushButton::clicked, this, [this] { forms::Guarded([this] { OKClick(); }); });
  connect(button2_, &QPushButton::clicked, this, [this] { Button2Click(); });
  // Connected after the rows are made, so their first, unticked state does not come in as a
  // change.
  connect(checkListBox1_, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { CheckListBox1Change(item); });
}

void TForm1::PlaceInTheCentre() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry())
           .topLeft());
}

void TForm1::ShowTicks() {
  // Without the blocker each state set here would come back through CheckListBox1Change as if the
  // user had clicked.
  const QSignalBlocker quiet(checkListBox1_);
  for (int port = 1; port <= TPortSelection::kPortCount; ++port)
    checkListBox1_->item(port - 1)->setCheckState(setup_.Ticked(port) ? Qt::Checked : Qt::Unchecked);
}

void TForm1::FormCreate() {
  setup_.FormCreate();
  ShowTicks();
}

void TForm1::OKClick() {
  if (setup_.OKClick()) close();
}

void TForm1::Button2Click() { close(); }

void TForm1::CheckListBox1Change(QListWidgetItem* item) {
  // Row 0 is COM1. The state is read from the item rather than toggled, so a repeated signal does
  // no harm.
  setup_.SetTicked(checkListBox1_->row(item) + 1, item->checkState() == Qt::Checked);
}

}  // namespace dalu::portsetup
