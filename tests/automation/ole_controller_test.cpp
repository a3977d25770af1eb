// The automation client against objects of the test's own: each failure of
// the object's creation and of a call gives its text, and what the client
// holds is let go on every path.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/automation/ole_controller.h"
#include "tests/support/error_of.h"

namespace dalu::automation {
namespace {

using dalu::test::ErrorOf;

// An object with one member "Speed" that records its last call and fails
// when told to.
class SpeedObject : public Dispatch {
public:
  // Knows the one exact spelling; the 7 it hands out is what Invoke() must get back as the member.
  HResult GetIDsOfNames(std::string_view name, std::uint32_t, DispId& member) override {
    if (name != "Speed") return DISP_E_UNKNOWNNAME;
    member = 7;
    return S_OK;
  }
  HResult Invoke(DispId member, std::uint32_t, std::uint16_t flags, const DispParams& parameters,
                 Variant*, ExcepInfo& exception, unsigned& argumentError) override {
    lastMember = member;
    lastFlags = flags;
    argumentCount = parameters.arguments.size();
    named.assign(parameters.namedArguments.begin(), parameters.namedArguments.end());
    // Taken on entry, so a test sees the value the client put there before the call.
    errorIndexOnEntry = argumentError;
    if (!parameters.arguments.empty()) lastText = parameters.arguments[0].text;
    // The last call is recorded before this point, so a failing call leaves its traces as well.
    if (!failWith.empty()) {
      exception.description = failWith;
      return DISP_E_EXCEPTION;
    }
    return S_OK;
  }

  DispId lastMember = 0;
  std::uint16_t lastFlags = 0;
  std::size_t argumentCount = 0;
  std::vector<DispId> named;
  unsigned errorIndexOnEntry = 0;
  // Watches the first argument's string without owning it: once the call is over, expired() tells
  // whether the client has let the string go.
  std::weak_ptr<const std::u16string> lastText;
  std::string failWith;
};

// An object without a dispatch interface.
class PlainObject : public Unknown {
public:
  Dispatch* QueryDispatch() override { return nullptr; }
};

// A run time whose every step can fail.
class TestRuntime : public OleRuntime {
public:
  // Counts successes only. A client that ended an initialisation it never got would drive the
  // count to -1.
  bool Initialize() override {
    if (!initializes) return false;
    ++initialized;
    return true;
  }
  void Uninitialize() override { --initialized; }
  std::optional<ClassId> ClassIdFromProgId(std::string_view programId) override {
    if (!registered) return std::nullopt;
    askedFor = programId;
    return ClassId("speed");
  }
  std::shared_ptr<Unknown> CreateInstance(const ClassId&) override {
    if (!creates) return nullptr;
    std::shared_ptr<Unknown> object;
    if (dispatches) {
      speed = std::make_shared<SpeedObject>();
      object = speed;
    } else {
      object = std::make_shared<PlainObject>();
    }
    // A weak pointer, so it does not keep the object alive. The member speed does, and a test must
    // reset it before made can show that the client released the object.
    made = object;
    return object;
  }

  bool initializes = true;
  bool registered = true;
  bool creates = true;
  bool dispatches = true;
  // Initialisations that succeeded and have not been ended yet; 0 means the client balanced its
  // calls.
  int initialized = 0;
  std::string askedFor;
  std::shared_ptr<SpeedObject> speed;
  std::weak_ptr<Unknown> made;
};

// Each case breaks one step and leaves the others working, so the text can only come from that
// step. Only a failed initialisation leaves the controller uninitialised; after the later failures
// it still has one to end.
TEST(OleController, EachFailedStepOfTheCreationHasItsText) {
  struct Case {
    const char* what;
    void (*breaks)(TestRuntime&);
    const char* error;
    bool initialised;
  };
  const Case cases[] = {
      {"initialisation", [](TestRuntime& r) { r.initializes = false; }, "Ole Intialization Failed",
       false},
      {"registration", [](TestRuntime& r) { r.registered = false; }, "Object Not Registered", true},
      {"creation", [](TestRuntime& r) { r.creates = false; }, "Object Creation Failed", true},
      {"dispatch", [](TestRuntime& r) { r.dispatches = false; }, "Dispatch Interface Not Available",
       true},
  };
  for (const Case& c : cases) {
    TestRuntime runtime;
    c.breaks(runtime);
    {
      // The inner scope destroys the controller before the count is checked, while the run time it
      // refers to is still alive.
      TOleCtlr controller(runtime);
      EXPECT_EQ(ErrorOf([&] { controller.CreateObject("Speed.Object"); }), c.error) << c.what;
      EXPECT_EQ(controller.OleInitialised(), c.initialised) << c.what;
      EXPECT_FALSE(controller.HasObject()) << c.what;
      // This says most in the dispatch case, where an object was really made and has to be dropped
      // again. In the other cases nothing was created, and made is expired from the start.
      EXPECT_TRUE(runtime.made.expired()) << c.what << ": the object is released";
    }
    EXPECT_EQ(runtime.initialized, 0) << c.what;
  }
}

TEST(OleController, DestroyLetsTheObjectGoAndEndsTheInitialisation) {
  TestRuntime runtime;
  TOleCtlr controller(runtime);
  controller.CreateObject("Speed.Object");
  EXPECT_EQ(runtime.askedFor, "Speed.Object");
  EXPECT_TRUE(controller.HasObject());
  EXPECT_EQ(runtime.initialized, 1);
  // The test's own strong pointer has to go first, or made would stay alive whatever the
  // controller does.
  runtime.speed.reset();
  EXPECT_FALSE(runtime.made.expired()) << "the controller holds the dispatch interface";
  controller.Destroy();
  EXPECT_TRUE(runtime.made.expired());
  EXPECT_EQ(runtime.initialized, 0);
  // A second Destroy() must change nothing; ending the initialisation twice would leave the count
  // at -1.
  controller.Destroy();
  EXPECT_EQ(runtime.initialized, 0);
}

// The four calls fail for different reasons: no object yet, a name the object does not know, a
// count of 2 with no argument array, and a property put with a count of 0.
TEST(OleController, CallsAreCheckedBeforeTheyReachTheObject) {
  TestRuntime runtime;
  TOleCtlr controller(runtime);
  Variant value;
  EXPECT_EQ(
      ErrorOf([&] { controller.InvokeMember("Speed", DISPATCH_METHOD, nullptr, 0, nullptr); }),
      "No Object");
  controller.CreateObject("Speed.Object");
  EXPECT_EQ(ErrorOf([&] { controller.InvokeMember("Sped", DISPATCH_METHOD, nullptr, 0, nullptr); }),
            "Invalid Member Name");
  EXPECT_EQ(
      ErrorOf([&] { controller.InvokeMember("Speed", DISPATCH_METHOD, nullptr, 2, nullptr); }),
      "Missing Arguments");
  EXPECT_EQ(
      ErrorOf([&] { controller.InvokeMember("Speed", DISPATCH_PROPERTYPUT, &value, 0, nullptr); }),
      "Invalid Argument Number");
  // lastMember starts at 0 and an invoked "Speed" would have set it to 7, so 0 shows that the
  // failures came before Invoke().
  EXPECT_EQ(runtime.speed->lastMember, 0) << "nothing was invoked";
}

TEST(OleController, APropertyPutPassesItsValueAsTheNamedArgument) {
  TestRuntime runtime;
  TOleCtlr controller(runtime);
  controller.CreateObject("Speed.Object");
  Variant value;
  TOleCtlr::MakeVariant(std::int32_t{1500}, VT_I4, value);
  controller.InvokeMember("Speed", DISPATCH_PROPERTYPUT, &value, 1, nullptr);
  // A reference is enough here: the run time's shared pointer keeps the object alive to the end of
  // the test.
  SpeedObject& speed = *runtime.speed;
  EXPECT_EQ(speed.lastMember, 7);
  EXPECT_EQ(speed.lastFlags, DISPATCH_PROPERTYPUT);
  EXPECT_EQ(speed.argumentCount, 1u);
  EXPECT_EQ(speed.named, std::vector<DispId>{DISPID_PROPERTYPUT});
  // The client presets the argument error index to -1, which is the largest value of the unsigned
  // type.
  EXPECT_EQ(speed.errorIndexOnEntry, static_cast<unsigned>(-1));

  // The same value passed to a method is a plain positional argument, so the list of named
  // arguments must be empty again.
  controller.InvokeMember("Speed", DISPATCH_METHOD, &value, 1, nullptr);
  EXPECT_TRUE(speed.named.empty());
  // A negative count is treated as none, even though an argument pointer is given.
  controller.InvokeMember("Speed", DISPATCH_METHOD, &value, -1, nullptr);
  EXPECT_EQ(speed.argumentCount, 0u) << "no count, no arguments";
}

TEST(OleController, AFailedCallRaisesTheObjectsDescription) {
  TestRuntime runtime;
  TOleCtlr controller(runtime);
  controller.CreateObject("Speed.Object");
  runtime.speed->failWith = "Speed out of range";
  // The text set in the exception record must arrive as the error unchanged, not replaced by a
  // general one.
  EXPECT_EQ(
      ErrorOf([&] { controller.InvokeMember("Speed", DISPATCH_METHOD, nullptr, 0, nullptr); }),
      "Speed out of range");
}

// The type decides how many low bytes of the value are kept: from 0x1122334455667788, VT_UI1 keeps
// 0x88, VT_I2 keeps 0x7788 and VT_I4 keeps 0x55667788. A VT_ARRAY or VT_BYREF flag outweighs the
// base type, so VT_I2 with either of them keeps four bytes instead of two.
TEST(OleController, MakeVariantCopiesAsManyBitsAsTheTypeHolds) {
  struct Case {
    VarType type;
    std::uint64_t bits;
  };
  const std::uint64_t value = 0x1122334455667788ULL;
  const Case cases[] = {
      {VT_UI1, 0x88},
      {VT_I2, 0x7788},
      {VT_BOOL, 0x7788},
      {VT_I4, 0x55667788},
      {VT_R4, 0x55667788},
      {VT_ERROR, 0x55667788},
      {VT_DISPATCH, 0x55667788},
      {VT_UNKNOWN, 0x55667788},
      {VT_I2 | VT_ARRAY, 0x55667788},
      {VT_I2 | VT_BYREF, 0x55667788},
      {VT_R8, value},
      {VT_DATE, value},
      {VT_CY, value},
      {VT_EMPTY, 0},
      {14, 0},  // a decimal: no value of ours
  };
  for (const Case& c : cases) {
    Variant variant;
    // Old bits that must not survive: without clearing, the one-byte case would read 0xFF88
    // instead of 0x88, and VT_EMPTY would not read 0.
    variant.bits = 0xFFFF;
    TOleCtlr::MakeVariant(value, c.type, variant);
    EXPECT_EQ(variant.vt, c.type);
    EXPECT_EQ(variant.bits, c.bits) << "type " << c.type;
    EXPECT_EQ(variant.text, nullptr);
  }
  Variant real;
  // The double is copied bit for bit and not converted to an integer, so copying the bits back
  // gives exactly 1.5.
  TOleCtlr::MakeVariant(1.5, VT_R8, real);
  double back = 0;
  std::memcpy(&back, &real.bits, sizeof back);
  EXPECT_EQ(back, 1.5);
  Variant shortValue;
  // One byte goes into an eight-byte type: the other seven must be zero and not whatever lies next
  // to the value in memory.
  TOleCtlr::MakeVariant(std::uint8_t{0xAB}, VT_R8, shortValue);
  EXPECT_EQ(shortValue.bits, 0xABu) << "never more bytes than the value has";
}

// Plain VT_BSTR puts the string in text. With VT_BYREF text stays null, and reference points to a
// cell that holds the string, hence the double dereference below. The tab and the ü check that
// control and non-ASCII characters survive the way to UTF-16 and back.
TEST(OleController, StringsBecomeAutomationStringsOrCellsThatHoldOne) {
  Variant text;
  TOleCtlr::MakeVariant("Drive A\tü", VT_BSTR, text);
  ASSERT_NE(text.text, nullptr);
  EXPECT_EQ(*text.text, u"Drive A\tü");
  EXPECT_EQ(BStrToString(text.text), "Drive A\tü");
  Variant reference;
  TOleCtlr::MakeVariant("Page", VT_BSTR | VT_BYREF, reference);
  EXPECT_EQ(reference.text, nullptr);
  ASSERT_NE(reference.reference, nullptr);
  EXPECT_EQ(BStrToString(*reference.reference), "Page");
  VariantClear(reference);
  EXPECT_EQ(reference.vt, VT_EMPTY);
  EXPECT_EQ(reference.reference, nullptr);
  EXPECT_EQ(*TOleCtlr::StrToBStr("Bold"), u"Bold");
}

// InsertText() is refused at two different points: before Connect() there is no object at all, and
// afterwards the object does not know the command's name.
TEST(WordController, InsertTextGivesItsStringBackAlsoWhenTheCallFails) {
  TestRuntime runtime;
  TWordCtlr word(runtime);
  EXPECT_EQ(ErrorOf([&] { word.InsertText("x"); }), "No Object");
  word.Connect();
  EXPECT_EQ(runtime.askedFor, "Word.Basic");
  // The test object has no "Insert": the name look-up fails.
  EXPECT_EQ(ErrorOf([&] { word.InsertText("x"); }), "Invalid Member Name");
}

// An object with "Insert" that fails after it took its argument.
class FailingInsert : public SpeedObject {
public:
  // Every name is known here. "Insert" is 1 and any other is 2, which is enough to tell Bold()
  // from InsertText() by lastMember.
  HResult GetIDsOfNames(std::string_view name, std::uint32_t, DispId& member) override {
    member = name == "Insert" ? 1 : 2;
    return S_OK;
  }
};

TEST(WordController, TheInsertedStringIsClearedWhateverTheCallAnswers) {
  class Runtime : public TestRuntime {
  public:
    // Replaces the base version completely: creates and dispatches are not consulted, and made
    // stays empty. speed is set so that the test can reach the object.
    std::shared_ptr<Unknown> CreateInstance(const ClassId&) override {
      speed = std::make_shared<FailingInsert>();
      return speed;
    }
  } runtime;
  TWordCtlr word(runtime);
  word.Connect();
  word.InsertText("Speed: 5 mm/s");
  EXPECT_EQ(runtime.speed->lastMember, 1);
  EXPECT_EQ(runtime.speed->lastFlags, DISPATCH_METHOD);
  // The string must be gone after a call that succeeded, and below also after one that raised.
  EXPECT_TRUE(runtime.speed->lastText.expired());
  runtime.speed->failWith = "Document is locked";
  EXPECT_EQ(ErrorOf([&] { word.InsertText("Speed: 5 mm/s"); }), "Document is locked");
  EXPECT_TRUE(runtime.speed->lastText.expired());
  runtime.speed->failWith.clear();
  word.Bold();
  EXPECT_EQ(runtime.speed->lastMember, 2) << "Bold";
}

}  // namespace
}  // namespace dalu::automation
