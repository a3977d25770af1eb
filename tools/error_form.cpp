/*
 * Builds a child window that shows a controller's texts in a read-only memo, below a header whose
 * sections follow the chosen view. The four show commands each hand ShowView a function that
 * fetches lines through TErrorLines; ShowView switches the header first, then fetches and fills
 * the memo. Clearing and saving take the same busy guard, so one command cannot start inside
 * another. Saving, closing and the button states depend on view_ and modified_: the memo counts as
 * unsaved only while it shows a log read since the last save.
 */
#include "tools/error_form.h"

#include <exception>
#include <filesystem>

#include <QDate>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "parameters/device_services.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/text_file.h"
#include "tools/error_lines.h"
#include "tools/show_failure.h"
#include "tools/tool_glyphs.h"

namespace dalu::tools {

namespace {

constexpr int kWidth = 550;
constexpr int kHeight = 480;
constexpr int kPanelHeight = 66;
constexpr int kHeaderHeight = 25;
constexpr int kButtonSize = 30;
// Index into kButtons and buttons_, counted from 0: the third entry, "SaveLogErrBitBtn".
constexpr int kSaveButton = 2;
constexpr int kFirstSectionWidth = 80;

// The hourglass for the scope of a command.
class Hourglass {
public:
  // Qt stacks override cursors, so each set needs exactly one restore; a copy would restore twice,
  // hence no copying.
  Hourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Hourglass() { QGuiApplication::restoreOverrideCursor(); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
};

struct ButtonSpec {
  const char* name;
  const char* hint;
  // A function instead of a QIcon, because the table is initialised before main, when no
  // QGuiApplication exists yet to make pixmaps with.
  QIcon (*picture)();
  int left;
};

// Under "Logged Errors:" Show, Clear and Save; one Show under each other label.
const ButtonSpec kButtons[] = {
    {"LogErrBitBtn", "Show", ShowGlyph, 8},          {"ClearLogErrBitBtn", "Clear", ClearGlyph, 42},
    {"SaveLogErrBitBtn", "Save", SaveFileGlyph, 76},     {"ActErrBitBtn", "Show", ShowGlyph, 150},
    {"WarnBitBtn", "Show", ShowGlyph, 250},          {"ShowIOStatusBitBtn", "Show", ShowGlyph, 350},
};

// Each left edge equals that of the first button below the label, so a moved button group needs
// its label moved too.
const std::pair<const char*, int> kLabels[] = {
    {"Logged Errors:", 8}, {"Errors:", 150}, {"Warnings:", 250}, {"IO Status:", 350}};

std::vector<std::string> SectionsOf(TMdiErrorForm::View view) {
  switch (view) {
    case TMdiErrorForm::View::ErrorLog: return {"Time", "Errors"};
    case TMdiErrorForm::View::Warnings: return {"Warnings"};
    case TMdiErrorForm::View::Errors: return {"Errors"};
    case TMdiErrorForm::View::IoStatus: return {"IO Status"};
  }
  return {};
}

}  // namespace

TMdiErrorForm::TMdiErrorForm(QWidget* owner, const shell::TMdiChildParams& params)
    : shell::TAbstractMdiChild(owner, params),
      sections_(new QStandardItemModel(this)),
      header1_(new QHeaderView(Qt::Horizontal, this)),
      memo1_(new QPlainTextEdit(this)) {
  setObjectName("MdiErrorForm");
  auto* panel1 = new QWidget(this);
  panel1->setObjectName("Panel1");
  panel1->setFixedHeight(kPanelHeight);
  for (const auto& [text, left] : kLabels) {
    auto* label = new QLabel(text, panel1);
    label->move(left, 6);
  }
  for (const ButtonSpec& entry : kButtons) {
    auto* button = new QToolButton(panel1);
    button->setObjectName(entry.name);
    button->setToolTip(entry.hint);
    button->setIcon(entry.picture());
    button->setIconSize(QSize(16, 16));
    // Without focus of their own the buttons leave the keyboard where it was when they are
    // clicked.
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(entry.left, 26, kButtonSize, kButtonSize);
    buttons_.push_back(button);
  }
  // Matched to kButtons by position alone: a button added or moved there needs the same change
  // here, and keyPressEvent's digits shift with it.
  const std::function<void()> handlers[] = {
      [this] { UpdateSpBtnClick(); }, [this] { ClearSpeedBtnClick(); }, [this] { SaveSpeedBtnClick(); },
      [this] { ActErrSpBtnClick(); }, [this] { WarnSpBtnClick(); },     [this] { ReadIOStatusSpeClick(); }};
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    connect(buttons_[i], &QToolButton::clicked, this, handlers[i]);

  header1_->setObjectName("Header1");
  header1_->setModel(sections_);
  header1_->setFixedHeight(kHeaderHeight);
  header1_->setSectionResizeMode(QHeaderView::Fixed);
  header1_->setStretchLastSection(true);
  header1_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  memo1_->setObjectName("Memo1");
  memo1_->setReadOnly(true);
  memo1_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(panel1);
  layout->addWidget(header1_);
  layout->addWidget(memo1_);
  setFocusPolicy(Qt::StrongFocus);
  resize(kWidth, kHeight);
  // view_ is already ErrorLog here, but the header has no columns yet, which makes ChooseView fill
  // it. The model must be attached before this, or there is no section to resize.
  ChooseView(View::ErrorLog);
  EnableButtons();
}

QSize TMdiErrorForm::sizeHint() const { return {kWidth, kHeight}; }

// Throws instead of returning null; the commands call it within ShowingFailure, so it needs no
// check of its own there.
parameters::TDeviceServices& TMdiErrorForm::Model() const {
  if (Services() == nullptr) throw rtl::Exception("Device not open!");
  return *Services();
}

std::vector<std::string> TMdiErrorForm::Lines() const {
  std::vector<std::string> lines;
  // Splitting an empty text would give one empty line, so an empty memo is answered before the
  // split.
  if (memo1_->document()->isEmpty()) return lines;
  for (const QString& line : memo1_->toPlainText().split('\n')) lines.push_back(line.toStdString());
  return lines;
}

std::vector<std::string> TMdiErrorForm::HeaderSections() const {
  std::vector<std::string> names;
  for (int i = 0; i < sections_->columnCount(); ++i)
    names.push_back(sections_->horizontalHeaderItem(i)->text().toStdString());
  return names;
}

int TMdiErrorForm::HeaderSectionWidth(int section) const { return header1_->sectionSize(section); }

void TMdiErrorForm::ChooseView(View view) {
  // Choosing the same view again leaves the header alone, which keeps a time column that
  // UpdateSpBtnClick has widened.
  const bool changed = view != view_ || sections_->columnCount() == 0;
  view_ = view;
  if (!changed) return;
  // Setting labels never removes columns, so going from the log's two sections to a single one
  // needs the model emptied first.
  sections_->clear();
  QStringList names;
  for (const std::string& name : SectionsOf(view)) names << QString::fromStdString(name);
  sections_->setHorizontalHeaderLabels(names);
  if (names.size() > 1) header1_->resizeSection(0, kFirstSectionWidth);
}

void TMdiErrorForm::EnableButtons() {
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    buttons_[i]->setEnabled(i != kSaveButton || view_ == View::ErrorLog);
}

void TMdiErrorForm::DisableButtons() {
  for (QToolButton* button : buttons_) button->setEnabled(false);
}

bool TMdiErrorForm::RefusedWhileBusy() {
  if (!Busy()) return false;
  forms::Beep();
  return true;
}

// The function `lines` runs after the view is switched and the memo emptied. If it throws, the
// window therefore shows the new header over an empty memo, not old text under a wrong heading.
void TMdiErrorForm::ShowView(View view, const std::function<std::vector<std::string>()>& lines) {
  if (RefusedWhileBusy()) return;
  const auto busy = BusyGuard();
  DisableButtons();
  ShowingFailure([&] {
    // Lives inside the lambda, so an exception restores the cursor before it reaches
    // ShowingFailure.
    Hourglass hourglass;
    ChooseView(view);
    memo1_->clear();
    memo1_->setUpdatesEnabled(false);
    QStringList text;
    for (const std::string& line : lines()) text << QString::fromStdString(line);
    memo1_->setPlainText(text.join('\n'));
    memo1_->moveCursor(QTextCursor::Start);
  });
  // Placed after the lambda, since an exception from lines() skips whatever is left inside it. The
  // guard is still held while the buttons come back.
  memo1_->setUpdatesEnabled(true);
  EnableButtons();
}

void TMdiErrorForm::UpdateSpBtnClick() {
  ShowView(View::ErrorLog, [this] {
    std::vector<std::string> lines = TErrorLines(Model()).ErrorLog();
    // Room for 16 of the wide letter W, so that the "Errors" heading does not start left of the
    // texts. Section 0 is the time column by now, because ShowView has chosen the view before this
    // runs.
    const int timeWidth = QFontMetrics(memo1_->font()).horizontalAdvance(QString(TErrorLines::kLogTimeWidth, 'W'));
    if (header1_->sectionSize(0) < timeWidth) header1_->resizeSection(0, timeWidth);
    // Set only once the log has been read; a failed read leaves the flag as it was.
    modified_ = true;
    return lines;
  });
}

void TMdiErrorForm::ActErrSpBtnClick() {
  ShowView(View::Errors, [this] { return TErrorLines(Model()).Errors(); });
}

void TMdiErrorForm::WarnSpBtnClick() {
  ShowView(View::Warnings, [this] { return TErrorLines(Model()).Warnings(); });
}

void TMdiErrorForm::ReadIOStatusSpeClick() {
  ShowView(View::IoStatus, [this] { return TErrorLines(Model()).IoStatus(); });
}

void TMdiErrorForm::ClearSpeedBtnClick() {
  if (RefusedWhileBusy()) return;
  // Busy from the question on: the 129 writes pump events, and the window
  // must not close under them.
  const auto busy = BusyGuard();
  ShowingFailure([this] {
    // Asks the model for its name first, so with no device open this throws before any question
    // appears.
    const std::string question = "Clear error log on " + Model().ProductName() + "?";
    if (forms::Ask(forms::BoxType::Confirmation, question, {forms::Button::Yes, forms::Button::No}) !=
        forms::Button::Yes)
      return;
    // Only the log's own text is removed; a memo showing another view stays. It goes before the
    // writes, so it is empty even if one of them fails.
    if (view_ == View::ErrorLog && !memo1_->document()->isEmpty()) memo1_->clear();
    DisableButtons();
    Hourglass hourglass;
    TErrorLines(Model()).ClearErrorLog();
  });
  EnableButtons();
}

void TMdiErrorForm::SaveSpeedBtnClick() {
  if (RefusedWhileBusy()) return;
  const auto busy = BusyGuard();
  ShowingFailure([this] { SaveLog(); });
}

// The result matters to FormCloseQuery, which keeps the window open on false: a cancelled dialog
// or a refused overwrite both count as not saved.
bool TMdiErrorForm::SaveLog() {
  forms::FileDialog dialog;
  dialog.title = "Save error log";
  dialog.filter = kFileFilter;
  dialog.defaultExt = "err";
  const std::optional<std::string> path = forms::CurrentPrompts().SaveFile(dialog);
  if (!path) return false;
  if (std::filesystem::exists(*path) &&
      forms::Ask(forms::BoxType::Confirmation, "File already exists. Do you want to overwrite it?",
                 {forms::Button::Yes, forms::Button::No}) != forms::Button::Yes)
    return false;
  // Opened only after the overwrite question, so a refusal leaves the existing file untouched.
  rtl::TextFileWriter file(*path);
  SaveToFile(file);
  file.Close();
  return true;
}

void TMdiErrorForm::SaveToFile(rtl::TextFileWriter& file) {
  file.WriteLine("Date  " + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString());
  // Writes what the memo shows, without reading the controller again.
  for (const std::string& line : Lines()) file.WriteLine(line);
  modified_ = false;
}

bool TMdiErrorForm::FormCloseQuery() {
  if (Busy()) return false;
  // Once another view has replaced the log in the memo there is nothing left to save, so the
  // question is skipped even with modified_ set.
  if (!modified_ || view_ != View::ErrorLog) return true;
  const std::string question = "File " + windowTitle().toStdString() + " has been modified. Save file?";
  switch (forms::Ask(forms::BoxType::Confirmation, question,
                     {forms::Button::Yes, forms::Button::No, forms::Button::Cancel})) {
    case forms::Button::Yes: return SaveLog();
    case forms::Button::No: return true;
    default: return false;
  }
}

void TMdiErrorForm::keyPressEvent(QKeyEvent* event) {
  const QString key = event->text();
  // Tests the typed character, not the key code, so the number pad works as well. The size check
  // comes first, as key[0] needs a character to exist.
  if (key.size() != 1 || key[0] < '1' || key[0] > '6') return shell::TAbstractMdiChild::keyPressEvent(event);
  event->accept();
  // '1' gives index 0 and '6' index 5, the last button. '3' is Save, which outside the log view is
  // disabled and only beeps.
  QToolButton* button = buttons_[key[0].unicode() - '1'];
  if (Busy() || !button->isEnabled()) return forms::Beep();
  button->click();
}

}  // namespace dalu::tools
