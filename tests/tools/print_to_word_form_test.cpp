// The "Print to Word" form: its controls, the kept choices and OK/Cancel.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "tests/support/screenshot.h"
#include "tools/print_to_word_form.h"

namespace dalu::tools::test {
namespace {

// Matches the whole visible text and also searches nested children, since findChildren is
// recursive. Returns null when no button carries that text, so a renamed choice is a null
// dereference wherever the result is used without a check.
QRadioButton* Item(QGroupBox* group, const QString& text) {
  for (QRadioButton* button : group->findChildren<QRadioButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

// ShowModal blocks until the form closes, so the choices and the click are queued first and run
// from the modal event loop. Capturing choose by reference holds because this call is still on the
// stack when the timer fires. The result is ShowModal's: true after OK, false after Cancel.
bool ShowAndPress(TPrintToWordForm& form, QPushButton* button,
                  const std::function<void()>& choose) {
  QTimer::singleShot(0, &form, [&, button] {
    choose();
    button->click();
  });
  return form.ShowModal();
}

TEST(PrintToWordForm, ShowsTheGroupsWithSelectionAndUserChosen) {
  TPrintToWordForm form;
  EXPECT_EQ(form.windowTitle(), "Print to Word");
  EXPECT_EQ(form.size(), QSize(208, 214));
  EXPECT_TRUE(form.font().bold());
  EXPECT_EQ(form.font().pixelSize(), 11);
  EXPECT_EQ(form.PermissionGroup()->title(), "Print Permission");
  ASSERT_NE(Item(form.PrintGroup(), "All"), nullptr);
  EXPECT_TRUE(Item(form.PrintGroup(), "Selection")->isChecked());
  EXPECT_TRUE(Item(form.PermissionGroup(), "User")->isChecked());
  ASSERT_NE(Item(form.PermissionGroup(), "Service"), nullptr);
  ASSERT_NE(Item(form.PermissionGroup(), "Developer"), nullptr);
  EXPECT_EQ(form.OKBtn()->text(), "OK");
  EXPECT_EQ(form.CancelBtn()->text(), "Cancel");
  EXPECT_EQ(form.Range(), forms::PrintRange::Selection);
  EXPECT_EQ(form.ReadMask(), 0x0001);
  form.show();
  dalu::test::SaveScreenshot(form, "print_to_word");
}

TEST(PrintToWordForm, OkKeepsTheChoicesAndCancelLeavesThem) {
  TPrintToWordForm form;
  EXPECT_TRUE(ShowAndPress(form, form.OKBtn(), [&] {
    Item(form.PrintGroup(), "All")->setChecked(true);
    Item(form.PermissionGroup(), "Service")->setChecked(true);
  }));
  EXPECT_EQ(form.Range(), forms::PrintRange::All);
  // The mask follows the chosen permission: User gives 0x0001, Service 0x0004 and Developer
  // 0x0010.
  EXPECT_EQ(form.ReadMask(), 0x0004);
  // Developer is checked and then cancelled, so the mask has to stay at Service's 0x0004.
  EXPECT_FALSE(ShowAndPress(form, form.CancelBtn(), [&] {
    EXPECT_TRUE(Item(form.PermissionGroup(), "Service")->isChecked()) << "shown as kept";
    Item(form.PermissionGroup(), "Developer")->setChecked(true);
  }));
  EXPECT_EQ(form.ReadMask(), 0x0004);
  EXPECT_TRUE(ShowAndPress(form, form.OKBtn(),
                           [&] { Item(form.PermissionGroup(), "Developer")->setChecked(true); }));
  // A new choice replaces the kept mask: 0x0010, not 0x0004 | 0x0010 = 0x0014.
  EXPECT_EQ(form.ReadMask(), 0x0010);
}

TEST(PrintToWordForm, TheProgramHasOneDialog) {
  // Compares addresses, so both calls must return a reference to the same object.
  EXPECT_EQ(&ThePrintToWordDlg(), &ThePrintToWordDlg());
}

}  // namespace
}  // namespace dalu::tools::test
