#include "shell/abstract_mdi_child.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include "platform/forms/scripted_prompts.h"
#include "platform/forms/exception_barrier.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text_file.h"
#include "shell/window_registry.h"
#include "tests/shell/stand_in_window.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

namespace dalu::shell {
namespace {

using stand_in::TStandInForm;

// Records the reports in the order they arrive. The callbacks hold a pointer to this object, so it
// must outlive the windows that were given its parameters.
struct Callbacks {
  std::vector<std::string> events;
  TMdiChildParams Params() {
    return {nullptr, [this](const std::string& name, TAbstractMdiChild*) { events.push_back("created " + name); },
            [this](const std::string& name) { events.push_back("closed " + name); }};
  }
};

TEST(AbstractMdiChild, NestedUpdateReturnsAtOnceAndBusyClearsAfterARaise) {
  TStandInForm window(nullptr, {});
  // Updates again from inside the update. The inner call must return without counting, otherwise
  // this would recurse without end.
  window.onUpdate = [&] { window.Update(); };
  window.Update();
  EXPECT_EQ(window.updates, 1);

  window.onUpdate = [] { throw rtl::Exception("read failed"); };
  EXPECT_THROW(window.Update(), rtl::Exception);
  EXPECT_FALSE(window.Busy());
  window.onUpdate = nullptr;
  window.Update();
  // The first, the raising and the last update each count once. The last one would be skipped if
  // the exception had left the window busy.
  EXPECT_EQ(window.updates, 3);
}

TEST(AbstractMdiChild, BusyGuardSkipsUpdatesAndRestores) {
  TStandInForm window(nullptr, {});
  {
    // The guard keeps the window busy until the end of this block, so the update inside it is
    // dropped and not made up for later.
    auto busy = window.BusyGuard();
    window.Update();
    EXPECT_TRUE(window.Busy());
  }
  EXPECT_FALSE(window.Busy());
  EXPECT_EQ(window.updates, 0);
}

TEST(AbstractMdiChild, CreationReportsOnceAndClosingReportsOnce) {
  Callbacks callbacks;
  QPointer<TStandInForm> window = CreateMdiChild<TStandInForm>(nullptr, callbacks.Params());
  ASSERT_NE(window, nullptr);
  window->agreeToClose = false;
  // A refused close reports nothing; only the accepted one adds the closed event.
  EXPECT_FALSE(window->close());
  window->agreeToClose = true;
  EXPECT_TRUE(window->close());
  EXPECT_EQ(callbacks.events, (std::vector<std::string>{"created TStandInForm", "closed TStandInForm"}));
  // Closing only schedules the deletion, so the deferred delete is delivered by hand before the
  // pointer is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

TEST(AbstractMdiChild, AFailingSetUpReportsClosedAndShowsTheMessage) {
  forms::ScriptedPrompts prompts;
  prompts.Answer(forms::Button::Ok);
  Callbacks callbacks;
  // The last constructor argument makes the set-up raise. The caller gets null and a closed report
  // without a created one before it, so a listener must cope with a close for a window it never
  // saw.
  auto* window = ConstructMdiChild("TStandInForm", callbacks.Params(),
                                   [] { return new TStandInForm(nullptr, {}, true); });
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(callbacks.events, (std::vector<std::string>{"closed TStandInForm"}));
  EXPECT_EQ(prompts.Events(), (std::vector<std::string>{"error beep", "Error: set-up failed [OK]"}));
}

TEST(AbstractMdiChild, EmptyCallbacksAreNotCalled) {
  // The parameters hold empty callbacks. Calling an empty std::function raises, so both creation
  // and closing have to test them first.
  QPointer<TStandInForm> window = CreateMdiChild<TStandInForm>(nullptr, {});
  ASSERT_NE(window, nullptr);
  window->resize(200, 100);
  EXPECT_TRUE(std::filesystem::exists(test::SaveScreenshot(*window, "stand_in_tool_window")));
  EXPECT_TRUE(window->close());
}

TEST(AbstractMdiChild, AnAnsweredCloseIsNotAskedAgainAndARaisingQuestionKeepsTheWindow) {
  Callbacks callbacks;
  QPointer<TStandInForm> window = CreateMdiChild<TStandInForm>(nullptr, callbacks.Params());
  ASSERT_NE(window, nullptr);
  std::vector<std::string> errors;
  const forms::ErrorHandler previous =
      forms::SetErrorHandler([&](const std::string& message) { errors.push_back(message); });
  // An exception in the close question counts as a refusal: it goes to the error handler and the
  // window stays open.
  window->queryRaises = true;
  EXPECT_FALSE(window->close());
  EXPECT_EQ(errors, (std::vector<std::string>{"query failed"}));
  // Put back at once, because the handler writes to a local vector of this test.
  forms::SetErrorHandler(previous);

  window->queryRaises = false;
  ASSERT_TRUE(window->CanClose());
  // CanClose has already asked, so this close must not ask again, yet it still reports and deletes
  // the window as usual.
  window->CloseWithoutQuery();
  EXPECT_EQ(window->closeQuestions, 2) << "the raising one and CanClose";
  EXPECT_EQ(callbacks.events, (std::vector<std::string>{"created TStandInForm", "closed TStandInForm"}));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

TEST(AbstractMdiChild, WindowFilesStartWithTheClassName) {
  const auto path = test::ProgramDir() / "window.txt";
  TStandInForm saved(nullptr, {});
  saved.state = "state line";
  saved.SaveWindowFile(path);
  rtl::StringList lines;
  lines.LoadFromFile(path);
  // The class name comes before the window's own lines, so a reader can tell from the first line
  // which window the file belongs to.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()),
            (std::vector<std::string>{"TStandInForm", "state line"}));

  TStandInForm loaded(nullptr, {});
  EXPECT_EQ(loaded.LoadWindowFile(path), "TStandInForm");
  EXPECT_EQ(loaded.state, "state line");
}

TEST(WindowRegistry, CreatesByNameAndAnUnknownNameFailsLikeAConstruction) {
  TWindowRegistry registry;
  RegisterWindow<TStandInForm>(registry);
  Callbacks callbacks;
  QPointer<TAbstractMdiChild> window = registry.Create("TStandInForm", nullptr, callbacks.Params());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->ClassName(), "TStandInForm");
  EXPECT_TRUE(registry.Has("TStandInForm"));
  // Class names are matched with their case.
  EXPECT_FALSE(registry.Has("tstandinform"));

  forms::ScriptedPrompts prompts;
  prompts.Answer(forms::Button::Ok);
  // An unknown name ends like a failed construction: null, a message and a closed report for the
  // requested name. The answer to the message is queued beforehand.
  EXPECT_EQ(registry.Create("TMdiOsciForm", nullptr, callbacks.Params()), nullptr);
  EXPECT_EQ(callbacks.events,
            (std::vector<std::string>{"created TStandInForm", "closed TMdiOsciForm"}));
  EXPECT_EQ(prompts.Texts(), (std::vector<std::string>{"Window class not found: TMdiOsciForm"}));
  window->close();
}

}  // namespace
}  // namespace dalu::shell
