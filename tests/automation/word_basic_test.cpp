// The "Word.Basic" stand-in: the commands build an OpenDocument text, which
// is written and opened when the client lets the object go.

#include <gtest/gtest.h>

#include <QDir>
#include <cstdlib>

#include "platform/automation/ole_controller.h"
#include "platform/automation/word_basic.h"
#include "tests/automation/odt_text.h"
#include "tests/automation/recording_opener.h"
#include "tests/support/test_env.h"
#include "tests/support/error_of.h"

namespace dalu::automation::test {
namespace {

using dalu::test::ErrorOf;

// The temporary directory for a scope.
class TemporaryDirectory {
public:
  explicit TemporaryDirectory(const std::filesystem::path& path) {
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv(), which may invalidate the pointer that getenv() returned.
    if (old != nullptr) previous_ = old;
    setenv("TMPDIR", path.c_str(), 1);
  }
  ~TemporaryDirectory() {
    // A variable that was not set before is removed again; setting it to an empty string would
    // leave a different environment behind.
    if (previous_) {
      setenv("TMPDIR", previous_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

private:
  std::optional<std::string> previous_;
};

// Two ways to be unregistered: "Word.Basic" while the desktop has no handler for OpenDocument
// texts, which it is asked about exactly once, and another program id even when it has one.
TEST(WordBasic, WithoutAWordProcessorTheObjectIsNotRegistered) {
  WordBasicRuntime desktop;
  desktop.opener.hasWordProcessor = false;
  TWordCtlr word;
  EXPECT_EQ(ErrorOf([&] { word.Connect(); }), "Object Not Registered");
  EXPECT_EQ(desktop.opener.askedTypes, std::vector<std::string>{kOpenDocumentText});
  TOleCtlr other;
  desktop.opener.hasWordProcessor = true;
  EXPECT_EQ(ErrorOf([&] { other.CreateObject("Word.Application"); }), "Object Not Registered");
}

TEST(WordBasic, TheCommandsWriteParagraphsWithTabsAndBoldIntoANewDocument) {
  const auto temporary = dalu::test::TestRoot() / "tmp";
  std::filesystem::create_directories(temporary);
  // Must be in place before the release, since the document is written then. Locals go in reverse
  // order, so the client is destroyed before the run time and the old TMPDIR come back.
  const TemporaryDirectory scope(temporary);
  WordBasicRuntime desktop;
  TWordCtlr word;
  word.Connect();
  // Bold() switches: the first call turns bold on and the second turns it off, so only "Drive A"
  // is bold. Each "\r" ends a paragraph, also inside a longer text, so the three of them give four
  // paragraphs.
  word.Bold();
  word.InsertText("Drive A");
  word.Bold();
  word.InsertText("\r");
  word.InsertText("\tSpeed: 5 mm/s");
  word.InsertText("\r");
  word.InsertText("\t\tMode: On\rLast");
  EXPECT_TRUE(desktop.opener.opened.empty()) << "nothing is written before the release";
  word.Destroy();
  EXPECT_EQ(desktop.registry.Initializations(), 0);

  ASSERT_EQ(desktop.opener.opened.size(), 1u);
  const auto& document = desktop.opener.opened[0];
  EXPECT_EQ(document.parent_path(), temporary);
  EXPECT_EQ(document.extension(), ".odt");
  // Looks at the raw XML because OdtParagraphs() gives '\t' for a tab element and for a literal
  // tab alike.
  EXPECT_NE(OdtContent(document).find("<text:tab/>"), std::string::npos);
  const auto paragraphs = OdtParagraphs(document);
  ASSERT_EQ(paragraphs.size(), 4u);
  EXPECT_EQ(paragraphs[0].Text(), "Drive A");
  EXPECT_TRUE(paragraphs[0].AllBold());
  EXPECT_EQ(paragraphs[1].Text(), "\tSpeed: 5 mm/s");
  EXPECT_FALSE(paragraphs[1].AnyBold());
  EXPECT_EQ(paragraphs[2].Text(), "\t\tMode: On");
  EXPECT_EQ(paragraphs[3].Text(), "Last");
}

// "INSERT" is accepted like "Insert". The calls after it check the arguments: Insert needs exactly
// one and it must be a string, Bold takes none, and an unknown command is refused by name.
TEST(WordBasic, CommandNamesAreMatchedWithoutRegardToCase) {
  WordBasicRuntime desktop;
  TWordCtlr word;
  word.Connect();
  Variant text;
  TOleCtlr::MakeVariant("x", VT_BSTR, text);
  word.InvokeMember("INSERT", DISPATCH_METHOD, &text, 1, nullptr);
  EXPECT_EQ(ErrorOf([&] { word.InvokeMember("Insert", DISPATCH_METHOD, nullptr, 0, nullptr); }),
            "Insert takes one text");
  EXPECT_EQ(ErrorOf([&] { word.InvokeMember("Bold", DISPATCH_METHOD, &text, 1, nullptr); }),
            "Bold takes no arguments");
  EXPECT_EQ(ErrorOf([&] { word.InvokeMember("Italic", DISPATCH_METHOD, nullptr, 0, nullptr); }),
            "Invalid Member Name");
  Variant number;
  // One argument, so the count is right and only its type is wrong.
  TOleCtlr::MakeVariant(5, VT_I4, number);
  EXPECT_EQ(ErrorOf([&] { word.InvokeMember("Insert", DISPATCH_METHOD, &number, 1, nullptr); }),
            "Insert takes one text");
}

TEST(WordBasic, AnObjectWithoutTextOpensNothing) {
  WordBasicRuntime desktop;
  TWordCtlr word;
  word.Connect();
  // A change of weight alone is no text, so the release has nothing to write.
  word.Bold();
  word.Destroy();
  EXPECT_TRUE(desktop.opener.opened.empty());
}

TEST(WordBasic, ADocumentThatCannotBeWrittenFailsTheRelease) {
  const auto notADirectory = dalu::test::TestRoot() / "a file";
  dalu::test::WriteFile(notADirectory, "x");
  // Two temporary directories that cannot take a file: one is a regular file, the other does not
  // exist.
  for (const auto& temporary : {notADirectory, dalu::test::TestRoot() / "no such directory"}) {
    const TemporaryDirectory scope(temporary);
    WordBasicRuntime desktop;
    TWordCtlr word;
    word.Connect();
    word.InsertText("Drive A");
    // The release raises, yet the object and the initialisation must be gone afterwards, as the
    // checks below show.
    EXPECT_NE(ErrorOf([&] { word.Destroy(); }), "") << temporary;
    EXPECT_TRUE(desktop.opener.opened.empty());
    EXPECT_FALSE(word.HasObject());
    EXPECT_EQ(desktop.registry.Initializations(), 0);
  }
  // A document written to the working folder for want of a temporary one would show up here.
  EXPECT_TRUE(QDir::current().entryList({"cordalu-*.odt"}).isEmpty());
}

}  // namespace
}  // namespace dalu::automation::test
