/*
 * Shows message boxes, file dialogs and the print dialog with Qt widgets and translates the
 * answers back into the types of the prompts interface. OpenFile and SaveFile share Prepare, which
 * fills the dialog in, and Run, which executes it; the accept and file modes are set in between.
 * Each dialog has the active window as its parent and runs a nested event loop in exec(), so
 * timers and other callbacks can run before the answer comes back.
 */
#include "platform/forms/qt_prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>

namespace dalu::forms {

namespace {

QMessageBox::Icon IconOf(BoxType type) {
  switch (type) {
    case BoxType::Warning: return QMessageBox::Warning;
    case BoxType::Error: return QMessageBox::Critical;
    case BoxType::Information: return QMessageBox::Information;
    case BoxType::Confirmation: return QMessageBox::Question;
    case BoxType::Plain: return QMessageBox::NoIcon;
  }
  // Reached only by a value outside the enum. Without a default case, compilers can warn when a
  // new box type is not handled.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButton QtButton(Button button) {
  switch (button) {
    case Button::Ok: return QMessageBox::Ok;
    case Button::Cancel: return QMessageBox::Cancel;
    case Button::Yes: return QMessageBox::Yes;
    case Button::No: return QMessageBox::No;
    case Button::Abort: return QMessageBox::Abort;
    case Button::Retry: return QMessageBox::Retry;
    case Button::Ignore: return QMessageBox::Ignore;
    // Qt has no button called just All. No other Button maps to YesToAll, so Show can translate it
    // back without confusion.
    case Button::All: return QMessageBox::YesToAll;
  }
  return QMessageBox::Ok;
}

QString Title(BoxType type) {
  switch (type) {
    case BoxType::Warning: return "Warning";
    case BoxType::Error: return "Error";
    case BoxType::Information: return "Information";
    case BoxType::Confirmation: return "Confirm";
    case BoxType::Plain: break;
  }
  return QApplication::applicationName();
}

// Dialogs of our own, not the desktop's, so that the filter and the default
// extension behave the same everywhere.
void Prepare(QFileDialog& qt, const FileDialog& dialog) {
  const QtFilter filter = ToQtFilter(dialog.filter, dialog.filterIndex);
  QStringList names;
  for (const auto& name : filter.filters) names << QString::fromStdString(name);
  qt.setOption(QFileDialog::DontUseNativeDialog);
  qt.setOption(QFileDialog::ReadOnly, false);
  qt.setNameFilters(names);
  // Has to follow setNameFilters, as only a filter in the list can be selected. With an index out
  // of range the first filter stays selected.
  if (!filter.selected.empty()) qt.selectNameFilter(QString::fromStdString(filter.selected));
  // "*.cfg" also shows "BACKUP.CFG".
  qt.setFilter(qt.filter() & ~QDir::CaseSensitive);
  if (!dialog.title.empty()) qt.setWindowTitle(QString::fromStdString(dialog.title));
  if (!dialog.defaultExt.empty()) qt.setDefaultSuffix(QString::fromStdString(dialog.defaultExt));
  if (!dialog.initialDir.empty()) qt.setDirectory(QString::fromStdString(dialog.initialDir));
  if (!dialog.fileName.empty()) qt.selectFile(QString::fromStdString(dialog.fileName));
}

std::optional<std::string> Run(QFileDialog& qt) {
  // An accepted dialog without a file counts as cancelled, which also keeps front() off an empty
  // list.
  if (qt.exec() != QDialog::Accepted || qt.selectedFiles().isEmpty()) return std::nullopt;
  return qt.selectedFiles().front().toStdString();
}

}  // namespace

// With index 2, "Config|*.cfg;*.txt|All|*" becomes "Config (*.cfg *.txt)" and "All (*)", and the
// second is selected.
QtFilter ToQtFilter(const std::string& filter, int index) {
  QtFilter result;
  const QStringList parts = QString::fromStdString(filter).split('|');
  // Walks pairs of description and patterns. A last description without patterns is ignored, and
  // an empty filter splits into one part, which gives no filters.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ');
    result.filters.push_back((parts[i] + " (" + patterns + ")").toStdString());
  }
  if (index >= 1 && index <= static_cast<int>(result.filters.size())) {
    result.selected = result.filters[index - 1];
  }
  return result;
}

Button QtPrompts::Show(const MessageBox& box) {
  QMessageBox qt(IconOf(box.type), Title(box.type), QString::fromStdString(box.text),
                 QMessageBox::NoButton, QApplication::activeWindow());
  for (Button button : box.buttons) qt.addButton(QtButton(button));
  const Button escape = EscapeButton(box.buttons);
  // Qt reports this button when the user presses Escape or closes the window.
  qt.setEscapeButton(QtButton(escape));
  // Enter presses the first button the caller listed, wherever Qt places it in the box, until the
  // focus moves.
  if (!box.buttons.empty()) qt.setDefaultButton(QtButton(box.buttons.front()));
  const int pressed = qt.exec();
  for (Button button : box.buttons) {
    if (pressed == QtButton(button)) return button;
  }
  // Covers a result that matches no listed button, as with an empty list, where the answer is Ok.
  return escape;
}

// Both kinds sound the same, because QApplication::beep takes no argument.
void QtPrompts::Beep(BeepKind) { QApplication::beep(); }

std::optional<std::string> QtPrompts::OpenFile(const FileDialog& dialog) {
  QFileDialog qt(QApplication::activeWindow());
  Prepare(qt, dialog);
  qt.setAcceptMode(QFileDialog::AcceptOpen);
  qt.setFileMode(QFileDialog::ExistingFile);
  return Run(qt);
}

std::optional<std::string> QtPrompts::SaveFile(const FileDialog& dialog) {
  QFileDialog qt(QApplication::activeWindow());
  Prepare(qt, dialog);
  qt.setAcceptMode(QFileDialog::AcceptSave);
  // Accepts a name that does not exist yet, which ExistingFile would refuse.
  qt.setFileMode(QFileDialog::AnyFile);
  // The callers ask their own overwrite question.
  qt.setOption(QFileDialog::DontConfirmOverwrite);
  return Run(qt);
}

// The dialog works on a printer of its own; the program's printer takes the
// choice over when it prints.
std::optional<PrintChoice> QtPrompts::Print(const PrintDialog& dialog) {
  QPrinter printer;
  QPrintDialog qt(&printer, QApplication::activeWindow());
  qt.setOption(QAbstractPrintDialog::PrintSelection, dialog.selectionEnabled);
  qt.setOption(QAbstractPrintDialog::PrintToFile, true);
  qt.setPrintRange(dialog.range == PrintRange::Selection ? QAbstractPrintDialog::Selection
                                                         : QAbstractPrintDialog::AllPages);
  if (qt.exec() != QDialog::Accepted) return std::nullopt;
  PrintChoice choice;
  // PrintRange knows only two values, so any Qt range other than Selection comes back as All.
  choice.range = qt.printRange() == QAbstractPrintDialog::Selection ? PrintRange::Selection
                                                                    : PrintRange::All;
  // An accepted dialog writes its choice into the printer it was given, so the name, format and
  // file are read from there.
  choice.printerName = printer.printerName().toStdString();
  if (printer.outputFormat() == QPrinter::PdfFormat)
    choice.outputFile = printer.outputFileName().toStdString();
  return choice;
}

}  // namespace dalu::forms
