#pragma once

#include <string>
#include <vector>

#include <QWidget>

class QPlainTextEdit;
class QVBoxLayout;

namespace dalu::print {
class Printer;
}

namespace dalu::shell {

// The print form that the oscilloscope and the curve editor share: a
// description of what is printed (a read-only memo without border) above a
// white panel into which the window moves its chart while it prints.
class TPrintFrm : public QWidget {
public:
  explicit TPrintFrm(QWidget* parent = nullptr);

  QPlainTextEdit& InfoMemo() const { return *infoMemo_; }
  QWidget& GraphPnl() const { return *graphPnl_; }

  // Fills the memo with the lines, shows the form around the chart and,
  // when the print dialog is confirmed, prints it; the chart goes back to
  // its place in its own window afterwards, also when printing fails.
  void PrintChart(QWidget& chart, const std::vector<std::string>& lines);

  // The form scaled to fit the page, with its proportions kept, as one
  // page: the panel as a picture, the memo's lines as text.
  void PrintTo(print::Printer& printer);

private:
  void SetLines(const std::vector<std::string>& lines);

  QPlainTextEdit* infoMemo_;
  QWidget* graphPnl_;
};

// Makes the panel the white ground of a chart and answers its column
// layout, edge to edge (the windows' chart panels and the print form's).
QVBoxLayout* WhiteChartPanel(QWidget& panel);

// Creates the program's print form at start-up, owned by the main window; a
// second call answers the form made first.
TPrintFrm& CreatePrintFrm(QWidget* mainWindow);
// The program's print form. Raises when CreatePrintFrm has not run (or its
// main window is gone).
TPrintFrm& PrintFrm();

}  // namespace dalu::shell
