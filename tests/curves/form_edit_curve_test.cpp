/*
 * Drives the curve editing form, its value dialog and its printing with real key and mouse events,
 * and checks both the widgets and the curve behind them. Edits reach the caller's curve when a
 * field is left or a cell is committed, so the tests read the curve directly. Message boxes, print
 * dialogs and the value dialog block until answered, so each answer is queued before the action
 * that calls for it. The last test covers how the forms are created by class name and freed.
 */
#include "curves/form_edit_curve.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "curves/btn_right_dlg.h"
#include "curves/curve_windows.h"
#include "curves/curve.h"
#include "curves/drive_types.h"
#include "curves/value_grid.h"
#include "platform/forms/scripted_prompts.h"
#include "shell/graph_control.h"
#include "shell/print_frm.h"
#include "shell/shell_forms.h"
#include "shell/window_registry.h"
#include "tests/print/pdf_text.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

namespace dalu::curves {
namespace {

using forms::Button;

// The program's single forms, owned by a stand-in main window.
class EditCurveDialogTest : public ::testing::Test {
protected:
  // mainWindow is declared before the references and so exists when the forms are created on it.
  // As their parent it also deletes them, which is why plain references are kept.
  EditCurveDialogTest()
      : valueDialog(CreateBtnRightDlg(&mainWindow)),
        form(CreateFormEditCurve(&mainWindow)),
        printFrm(shell::CreatePrintFrm(&mainWindow)) {}

  // Key events and focus checks need an active window, hence the wait. The ASSERT ends just this
  // helper, not the calling test.
  void Open(TCurve& curve) {
    form.init(curve, nullptr);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  // Types into a field and leaves it for the next one.
  void Type(TEditControl field, const QString& text) {
    QLineEdit& edit = form.Edit(field);
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, text);
    QTest::keyClick(&edit, Qt::Key_Tab);
  }
  void Click(QAbstractButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }
  // The next value dialog is answered with the text and OK, or Cancel.
  void AnswerValueDialog(std::optional<QString> text) {
    // The zero timer fires once the event loop runs, which is inside the value dialog opened by
    // the next click. Call this before that click. The text is captured by value because this
    // function has returned by then.
    QTimer::singleShot(0, &form, [this, text] {
      ASSERT_TRUE(valueDialog.isVisible());
      asked.push_back(valueDialog.LabelText().text());
      if (!text) return valueDialog.CancelBtn().click();
      valueDialog.SpinEditValue().SetText(*text);
      valueDialog.OKBtn().click();
    });
  }

  forms::ScriptedPrompts prompts;
  QWidget mainWindow;
  TBtnRightDlg& valueDialog;
  TFormEditCurve& form;
  shell::TPrintFrm& printFrm;
  std::vector<QString> asked;
};

// Sets the inputs of a move but calculates nothing, so the curve keeps its two initial points
// until Calculate is clicked.
void MakeLimitedJerk(TCurve& curve) {
  curve.SetName("Lift 1");
  curve.SetWizardType("Limited Jerk");
  curve.SetStartPosition(0);
  curve.SetStopPosition(10240);  // 200 mm
  curve.SetSpeed(1);
  curve.SetStartAcc(20);
  curve.SetStopAcc(10);
}

TEST_F(EditCurveDialogTest, ValueDialogChecksTheRange) {
  // The arguments are the proposed value, the maximum and the minimum, in that order.
  valueDialog.Init(16, 4048, 2, "Asking for curve length", "The proposed length for the curve is 16.",
                   "It is strongly recommended to use this value!");
  valueDialog.show();
  valueDialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&valueDialog));
  EXPECT_EQ(valueDialog.windowTitle(), "Asking for curve length");
  EXPECT_EQ(valueDialog.size(), QSize(391, 97));
  dalu::test::SaveScreenshot(valueDialog, "BtnRightDlg");

  TSpinEdit& spin = valueDialog.SpinEditValue();
  spin.setFocus();
  spin.SetText("");
  QTest::keyClicks(&spin, "5000");
  EXPECT_EQ(spin.Text(), "5000");  // kept for the check, not clamped
  QTest::keyClick(&spin, Qt::Key_Return);
  EXPECT_TRUE(valueDialog.isVisible());  // Enter does not close the dialog
  prompts.Answer(Button::Ok);
  // Taking the focus away triggers the range check. The answer to its message is queued first, and
  // afterwards the text holds the nearest limit.
  valueDialog.CancelBtn().setFocus();
  EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Value is too large. Max value is 4048"});
  EXPECT_EQ(spin.Text(), "4048");
  EXPECT_EQ(valueDialog.GetValue(), 4048);

  spin.setFocus();
  spin.SetText("1");
  prompts.Answer(Button::Ok);
  // A value below the range does not stop OK: the message is shown, 1 becomes 2 and the dialog is
  // still accepted.
  valueDialog.OKBtn().click();
  EXPECT_EQ(prompts.Texts().back(), "Value is too small. Min value is 2");
  EXPECT_EQ(valueDialog.GetValue(), 2);
  EXPECT_EQ(valueDialog.result(), QDialog::Accepted);

  spin.SetText("17");
  spin.stepBy(1);
  EXPECT_EQ(valueDialog.GetValue(), 18);
  // Steps stop at the limit without a message, unlike typed text: 18 + 10000 ends at 4048.
  spin.stepBy(10000);
  EXPECT_EQ(valueDialog.GetValue(), 4048);
}

TEST_F(EditCurveDialogTest, EditCalculateUndoAndKeep) {
  TCurve curve;
  MakeLimitedJerk(curve);
  Open(curve);
  EXPECT_EQ(form.windowTitle(), "Edit Curve");
  EXPECT_EQ(form.size(), QSize(686, 499));
  EXPECT_EQ(form.ComboWizardType().currentText(), "Limited Jerk");
  EXPECT_TRUE(form.Edit(TEditControl::Speed).isVisible());
  EXPECT_FALSE(form.GridValue().isVisible());
  EXPECT_FALSE(form.Edit(TEditControl::Time).isEnabled());

  Type(TEditControl::EndPoint, "300");
  // The quotient is about 15360.98, so it is rounded to the nearest step; cutting it off would
  // give 15360.
  EXPECT_EQ(curve.StopPosition(), 15361);  // 300 / 0.01953, whole steps
  // A changed input makes the points out of date, so OK stays disabled until Calculate has run.
  EXPECT_FALSE(form.ButtonOf(TEditButton::Ok).isEnabled());
  EXPECT_EQ(form.Edit(TEditControl::EndPoint).text(), "300");

  // Calculate after a refused field: the field keeps the focus and the
  // click does nothing.
  form.Edit(TEditControl::Speed).setFocus();
  form.Edit(TEditControl::Speed).selectAll();
  // 99 lies above the drive's top speed of 73.6. The check runs when the mouse click takes the
  // focus, before Calculate could act.
  QTest::keyClicks(&form.Edit(TEditControl::Speed), "99");
  prompts.Answer(Button::Ok);
  Click(form.ButtonOf(TEditButton::Calculate));
  EXPECT_EQ(prompts.Texts().back(), "Input value out of range. It must be between 0.002 and 73.6");
  EXPECT_EQ(QApplication::focusWidget(), &form.Edit(TEditControl::Speed));
  // No value dialog was opened and the curve still has its two points, which shows that the click
  // was swallowed.
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(curve.GetCount(), 2);
  Type(TEditControl::Speed, "1.5");

  AnswerValueDialog("400");
  Click(form.ButtonOf(TEditButton::Calculate));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].startsWith("The proposed length for the curve is "));
  // The typed 400 wins over the proposed length, and the last point, index 399, lands exactly on
  // the stop position.
  ASSERT_EQ(curve.GetCount(), 400);
  EXPECT_EQ(curve.GetPoint(399), 15361);
  EXPECT_TRUE(curve.IsValid());
  EXPECT_TRUE(form.ButtonOf(TEditButton::Ok).isEnabled());
  EXPECT_NE(form.Edit(TEditControl::Time).text(), "1000");
  EXPECT_EQ(form.Chart().CaptionY1(), "Position [mm]");
  // The chart was fitted: the whole move lies between origin and top.
  const double top = form.Chart().OriginY1() + form.Chart().DivValueY1() * form.Chart().DivCountY();
  EXPECT_LT(form.Chart().OriginY1(), 0);
  EXPECT_GT(top, 300);
  QApplication::processEvents();
  dalu::test::SaveScreenshot(form, "FormEditCurve_LimitedJerk");

  // Undo goes back to the two points; Alt+Backspace once more to the
  // speed of 1 m/s; Redo returns the speed.
  Click(form.ButtonOf(TEditButton::Undo));
  EXPECT_EQ(curve.GetCount(), 2);
  QTest::keyClick(&form.Edit(TEditControl::Name), Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(curve.Speed(), 1);
  EXPECT_EQ(form.Edit(TEditControl::Speed).text(), "1");
  Click(form.ButtonOf(TEditButton::Redo));
  EXPECT_EQ(curve.Speed(), 1.5);
  Click(form.ButtonOf(TEditButton::Redo));
  EXPECT_EQ(curve.GetCount(), 400);

  Click(form.ButtonOf(TEditButton::Ok));
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // A leftover answer would mean that an expected message never came up.
  EXPECT_EQ(prompts.PendingAnswers(), 0u);
}

// The question has three outcomes: Cancel keeps the form open, No closes it as rejected, and Yes
// closes it as accepted. Callers must therefore go by the result and not by the button pressed.
TEST_F(EditCurveDialogTest, CancelAsksAboutChanges) {
  TCurve curve;
  Open(curve);
  Type(TEditControl::Name, "Renamed");
  EXPECT_EQ(curve.GetName(), "Renamed");
  prompts.Answer(Button::Cancel);
  Click(form.ButtonCancel());
  EXPECT_TRUE(form.isVisible());
  prompts.Answer(Button::No);
  Click(form.ButtonCancel());
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>(2, "Do you want to save changes?")));

  // Yes keeps the changes although Cancel was pressed.
  Open(curve);
  Type(TEditControl::Name, "Again");
  prompts.Answer(Button::Yes);
  Click(form.ButtonCancel());
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

// The first key opens the cell editor, the others go to it.
void TypeIntoCell(TValueGrid& grid, const QString& text) {
  // Opening the cell editor moves the focus to it, so the remaining keys must be sent to the new
  // focus widget. The ASSERT catches the case where no editor opened.
  QTest::keyClicks(&grid, text.left(1));
  QWidget* cellEditor = QApplication::focusWidget();
  ASSERT_NE(cellEditor, &grid);
  QTest::keyClicks(cellEditor, text.mid(1));
}

// The cell editor commits its text right after the key.
void PressEnterInCell() {
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // Lets the queued commit run before the test looks at the curve.
  QApplication::processEvents();
}

TEST_F(EditCurveDialogTest, ManualGrid) {
  TCurve curve;
  curve.SetName("Cam");
  curve.ClearPoints();
  // The values run from -4000 to below 5000 steps, well within the drive's range, and the
  // remainder makes them jump back: i = 21 gives 4820, i = 22 gives -3320.
  for (int i = 0; i < 40; ++i) curve.AppendPoint((i * i * 20) % 9000 - 4000);
  Open(curve);
  TValueGrid& grid = form.GridValue();
  ASSERT_TRUE(grid.isVisible());
  EXPECT_EQ(grid.rowCount(), 40);
  EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "Position [mm]");
  // The number column counts from 1 and has a leading blank, so item row 1 shows " 2".
  EXPECT_EQ(grid.item(1, 0)->text(), " 2");
  EXPECT_EQ(QApplication::focusWidget(), &grid);

  // A typed value, committed by Enter, moves to the next row.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(2, 1)).center());
  // EditRow counts from 1 while items and points count from 0: item row 2 is edit row 3 and point
  // 2.
  EXPECT_EQ(form.Editor().EditRow(), 3);
  TypeIntoCell(grid, "12.5");
  PressEnterInCell();
  EXPECT_EQ(curve.GetPoint(2), 640);  // 12.5 / 0.01953
  EXPECT_EQ(form.Editor().EditRow(), 4);

  // Ctrl+C on row 4, Shift+Down twice, Ctrl+V.
  QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
  // Edit row 4 is point 3. Extending the selection by two rows covers points 3 to 5, so the paste
  // fills 4 and 5 with the copied value.
  QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(curve.GetPoint(4), curve.GetPoint(3));
  EXPECT_EQ(curve.GetPoint(5), curve.GetPoint(3));

  // Out of range: the limit replaces the text, the point stays.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(0, 1)).center());
  EXPECT_EQ(form.Editor().EditRow(), 1);
  TypeIntoCell(grid, "900");
  prompts.Answer(Button::Ok);
  PressEnterInCell();
  ASSERT_FALSE(prompts.Texts().empty());
  EXPECT_EQ(prompts.Texts().back(), "Value in line 1 is out of range. Must be between -629.96 and 629.96");
  EXPECT_EQ(curve.GetPoint(0), -4000);
  // The cell shows the limit while the curve keeps -4000. Escape then brings back the point's own
  // text, -4000 * 0.01953 = -78.12, and must not close the form, as it would in a plain dialog.
  EXPECT_EQ(grid.item(0, 1)->text(), " 629.96");
  QTest::keyClick(&grid, Qt::Key_Escape);
  EXPECT_EQ(grid.item(0, 1)->text(), " -78.12");
  EXPECT_TRUE(form.isVisible());

  // Add through the value dialog.
  AnswerValueDialog("3");
  Click(form.ButtonOf(TEditButton::Add));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "How many points do you wish to add?");
  EXPECT_EQ(curve.GetCount(), 43);
  EXPECT_EQ(grid.rowCount(), 43);

  QApplication::processEvents();
  dalu::test::SaveScreenshot(form, "FormEditCurve_Manual");
}

std::string ReadPdfText(const std::filesystem::path& pdf) {
  QProcess pdftotext;
  // Needs the pdftotext program on the path; the final "-" sends the text to standard output
  // instead of a file.
  pdftotext.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
  EXPECT_TRUE(pdftotext.waitForFinished(30000));
  return pdftotext.readAllStandardOutput().toStdString();
}

// Blanks collapsed: the PDF's text has its own spacing.
std::string Words(const std::string& text) {
  std::istringstream in(text);
  std::string word, words;
  while (in >> word) words += (words.empty() ? "" : " ") + word;
  return words;
}

// Prints to a PDF file and reads it back, so the description is checked as it appears on the page
// and not just as it was handed to the print form.
TEST_F(EditCurveDialogTest, PrintsTheCurveWithItsDescription) {
  TCurve curve;
  MakeLimitedJerk(curve);
  Open(curve);
  AnswerValueDialog("300");
  Click(form.ButtonOf(TEditButton::Calculate));
  ASSERT_EQ(curve.GetCount(), 300);

  const std::filesystem::path pdf = dalu::test::ScreenshotDir() / "FormEditCurve_print.pdf";
  // Removes the result of an earlier run, so that the file's existence later proves this print
  // wrote it.
  std::filesystem::remove(pdf);
  forms::PrintChoice choice;
  choice.outputFile = pdf.string();
  prompts.AnswerPrint(choice);
  Click(form.PrintSpeedBtn());
  ASSERT_EQ(prompts.PrintDialogs().size(), 1u);
  EXPECT_FALSE(prompts.PrintDialogs()[0].selectionEnabled);
  EXPECT_EQ(printFrm.windowTitle(), "Print Form");
  EXPECT_FALSE(printFrm.isVisible());
  // After printing, the chart must sit in its own panel again with the form's font, or the form
  // would be left without its graph.
  EXPECT_EQ(form.Chart().parentWidget()->objectName(), "GraphPanel");
  EXPECT_EQ(form.Chart().font(), form.font());

  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string text = Words(ReadPdfText(pdf));
  const std::vector<std::string> lines = form.Editor().InfoLines();
  ASSERT_EQ(lines.size(), 9u);
  // Both sides go through Words, since the PDF's layout changes the blanks between the parts of a
  // line.
  for (const std::string& line : lines) EXPECT_NE(text.find(Words(line)), std::string::npos) << line;
  EXPECT_EQ(printFrm.InfoMemo().toPlainText().split('\n').size(), 9);
  const auto pages = print::test::PdfPagePictures(pdf, dalu::test::ScreenshotDir(), "FormEditCurve_print", 60);
  EXPECT_EQ(pages.size(), 1u);
}

TEST_F(EditCurveDialogTest, CancelledPrintPrintsNothing) {
  TCurve curve;
  Open(curve);
  // An empty answer stands for a cancelled print dialog. The dialog was still shown once, but the
  // print form stays hidden and the chart keeps its place.
  prompts.AnswerPrint(std::nullopt);
  Click(form.PrintSpeedBtn());
  EXPECT_EQ(prompts.PrintDialogs().size(), 1u);
  EXPECT_FALSE(printFrm.isVisible());
  EXPECT_EQ(form.Chart().parentWidget()->objectName(), "GraphPanel");
}

TEST(CurveGlobalForms, StartUpCreatesThemByClassName) {
  QWidget mainWindow;
  shell::TWindowRegistry registry;
  // Both registrations must come before CreateGlobalForms, which finds the classes by their names.
  RegisterCurveWindows(registry);
  shell::RegisterShellForms(registry);
  registry.CreateGlobalForms({"TPrintFrm", "TFormEditCurve", "TBtnRightDlg"}, &mainWindow);
  // The registry and the global accessors must give the same object, not two forms of the same
  // class.
  EXPECT_EQ(registry.GlobalForm("TFormEditCurve"), &FormEditCurve());
  EXPECT_EQ(registry.GlobalForm("TBtnRightDlg"), &BtnRightDlg());
  EXPECT_EQ(registry.GlobalForm("TPrintFrm"), &shell::PrintFrm());
  EXPECT_EQ(FormEditCurve().parentWidget(), &mainWindow);
  registry.FreeGlobalForms();
  // Once the forms are freed the accessor throws instead of returning a dangling reference.
  EXPECT_THROW(FormEditCurve(), std::exception);
}

}  // namespace
}  // namespace dalu::curves
