/*
 * Drives the interpreter and its tokenizers from C++, as a host program does, and checks state and
 * object lifetimes along with results. A test loads a tokenizer with InitWithTokenizer, then calls
 * RunObject for one step or Execute for the rest, and reads the operand stack. Loading is refused
 * while earlier input is unfinished, so tests that load again after an error call Reset first.
 * Later tests take the tokenizers behind repeat, for and forall, the dispatch table and the
 * builtins on their own, without running a script.
 */
#include <gtest/gtest.h>

#include <functional>

#include "script/interpreter.h"
#include "script/object_text.h"
#include "script/procedures.h"
#include "script/run_tokenizers.h"
#include "script/values.h"
#include "tests/script/script_test_util.h"

namespace dalu::script {
namespace {

using test::ErrorOf;

// Builds the usual source of script text. The stream's only Ref here is a temporary that ends with
// its statement, so the tokenizer has to hold the stream itself.
Ref<TSLStreamTokenizer> TextTokenizer(const std::string& text) {
  auto tokenizer = MakeRef<TSLStreamTokenizer>();
  tokenizer->InitWithStream(MakeRef<TSLLookaheadStringStream>(text).get());
  tokenizer->AddStandardScanners();
  return tokenizer;
}

std::string StackText(TSLStack& stack) {
  // Index 0 is the bottom of the stack, so the text reads in the order of pushing.
  std::string out;
  for (int i = 0; i < stack.GetCount(); ++i) out += (i ? " " : "") + ObjectText(stack.ObjectAtIndex(i));
  return out;
}

// Every object a tokenizer delivers, until it answers none (at most 50).
std::string Delivered(TSLTokenizer& tokenizer) {
  // The limit lets endless tokenizers be tested too; a trailing " ..." shows that the input was
  // cut off and did not end.
  std::string out;
  for (int i = 0; i < 50; ++i) {
    Ref<TSLObject> object = tokenizer.NextObject();
    if (!object) return out;
    out += (out.empty() ? "" : " ") + ObjectText(object.get());
  }
  return out + " ...";
}

// A host procedure whose body the test gives.
class HostProcedure : public TSLInternalProcedure {
public:
  explicit HostProcedure(std::function<void(TSLInterpreter&)> body) : body_(std::move(body)) {}
  const char* ClassName() const override { return "THostProcedure"; }
  // The body gets the interpreter that is running it, so it can reach the operand stack in the
  // middle of a script.
  void Execute(TSLInterpreter& interpreter) override { body_(interpreter); }

private:
  std::function<void(TSLInterpreter&)> body_;
};

// Puts a C++ function into the current dictionary, where a script calls it by name like a builtin.
// The name must be new there, since adding an existing one raises.
void Define(TSLInterpreter& interpreter, const std::string& name, std::function<void(TSLInterpreter&)> body) {
  interpreter.Context().CurrentDictionary().AddObjectWithName(MakeRef<HostProcedure>(std::move(body)).get(), name);
}

class Interpreter : public ::testing::Test {
protected:
  // gtest calls TearDown before it destroys the fixture, so the pool is drained while the
  // interpreter still exists.
  void TearDown() override { TSLAutoreleasePool::Current().Drain(); }
  Ref<TSLInterpreter> interpreter = MakeRef<TSLInterpreter>();
  TSLStack& Operands() { return interpreter->Context().OperandStack(); }
};

TEST_F(Interpreter, RunObjectRunsOneTopLevelObjectAtATime) {
  interpreter->InitWithTokenizer(TextTokenizer("7 /x [ 1 ]").get());
  EXPECT_TRUE(interpreter->RunObject());
  EXPECT_EQ(StackText(Operands()), "7");
  interpreter->RunObject();
  EXPECT_EQ(StackText(Operands()), "7 /x");
  interpreter->RunObject();
  EXPECT_EQ(StackText(Operands()), "7 /x [ 1 ]");
  // Finished is reached with the last object itself; no further call is needed to notice the end
  // of the input.
  EXPECT_EQ(interpreter->GetState(), TSLInterpreter::State::Finished);
}

TEST_F(Interpreter, AProcedureNameQueuesItsObjectsForTheFollowingRuns) {
  // Running a procedure name only queues the body, so the stack is still empty after p. The next
  // run takes 1 from the body, and 2 waits for another run.
  interpreter->InitWithTokenizer(TextTokenizer("/p { 1 2 } def p").get());
  for (int i = 0; i < 3; ++i) interpreter->RunObject();  // /p, the procedure, def
  interpreter->RunObject();                              // p
  EXPECT_EQ(StackText(Operands()), "");
  interpreter->RunObject();
  EXPECT_EQ(StackText(Operands()), "1");
}

TEST_F(Interpreter, AResultIsLiteralAlsoWhenItIsMadeOfAnExecutableOperand) {
  // 5 and 'a' are executable when add takes them. If add reuses an operand for its result, the
  // executable mark must not come along.
  interpreter->InitWithTokenizer(TextTokenizer("5 cvx 1 add 'a' cvx 'b' add").get());
  interpreter->Execute();
  ASSERT_EQ(StackText(Operands()), "6 'ab'");
  EXPECT_FALSE(Operands().ObjectAtIndex(0)->IsExecutable());
  EXPECT_FALSE(Operands().ObjectAtIndex(1)->IsExecutable());
}

// A new interpreter raises on Execute, but RunObject just answers false. Loading "3" is refused
// while "1 2" waits and accepted once it has finished. Operands survive a new load, which is why
// the last result is "1 2 3".
TEST_F(Interpreter, States) {
  EXPECT_EQ(ErrorOf([&] { interpreter->Execute(); }), "TSLInterpreter.Execute: wrong state");
  EXPECT_FALSE(interpreter->RunObject());  // new: nothing to run
  interpreter->Reset();
  interpreter->InitWithTokenizer(TextTokenizer("1 2").get());
  EXPECT_EQ(ErrorOf([&] { interpreter->InitWithTokenizer(TextTokenizer("3").get()); }),
            "TSLInterpreter.InitWithTokenizer: wrong state");
  EXPECT_TRUE(interpreter->Execute());
  EXPECT_EQ(StackText(Operands()), "1 2");
  EXPECT_TRUE(interpreter->Execute());  // finished: answers at once
  interpreter->InitWithTokenizer(TextTokenizer("3").get());
  interpreter->Execute();
  EXPECT_EQ(StackText(Operands()), "1 2 3");  // operands stay
}

TEST_F(Interpreter, AnErrorLeavesTheRunningState) {
  interpreter->InitWithTokenizer(TextTokenizer("1 nosuch 2").get());
  EXPECT_EQ(ErrorOf([&] { interpreter->Execute(); }), "TSLContext.ResolveName: object with name 'nosuch' not found");
  // The failed name has already been taken from the input, so a second Execute carries on with 2
  // and does not fail on nosuch again.
  EXPECT_EQ(interpreter->GetState(), TSLInterpreter::State::Running);
  interpreter->Execute();  // goes on after the failed object
  EXPECT_EQ(StackText(Operands()), "1 2");
}

TEST_F(Interpreter, EndOfInputInsideBracketsRaisesInsteadOfLooping) {
  // RunObject has to go on reading until the outermost bracket closes, so a missing end must raise
  // or the call would never return.
  interpreter->InitWithTokenizer(TextTokenizer("< /a [ 1").get());
  EXPECT_EQ(ErrorOf([&] { interpreter->RunObject(); }), "Syntax error: unexpected end of input");
}

TEST_F(Interpreter, DottedNamesLookInsideClasses) {
  auto inner = MakeRef<TSLClass>();
  inner->AddObjectWithName(MakeRef<TSLLongint>(5).get(), "Value");
  auto outer = MakeRef<TSLClass>();
  outer->AddObjectWithName(inner.get(), "Inner");
  interpreter->Context().CurrentDictionary().AddObjectWithName(outer.get(), "Outer");
  // Each part of a dotted name is looked up inside the class found so far, ignoring case. When a
  // part is missing, the message names only that part and not the whole path.
  interpreter->InitWithTokenizer(TextTokenizer("outer.inner.value Outer.Inner").get());
  interpreter->Execute();
  EXPECT_EQ(StackText(Operands()), "5 < /Value 5 >");
  interpreter->InitWithTokenizer(TextTokenizer("Outer.Nothing").get());
  EXPECT_EQ(ErrorOf([&] { interpreter->Execute(); }), "TSLContext.ResolveName: object with name 'Nothing' not found");
}

TEST_F(Interpreter, OperatorsWithAnEmptyDictionaryStackRaise) {
  TSLDictionary& system = interpreter->Context().CurrentDictionary();
  // The Refs keep both procedures alive when Clear drops the dictionary that held them.
  Ref<TSLObject> def(system.ObjectWithName("def"));
  Ref<TSLObject> currentdict(system.ObjectWithName("currentdict"));
  interpreter->Context().DictionaryStack().Clear();
  for (TSLObject* procedure : {def.get(), currentdict.get()}) {
    // def gets the name and value it needs, so the error can only come from the empty dictionary
    // stack.
    Operands().Push(MakeRef<TSLName>("x"));
    Operands().Push(MakeRef<TSLLongint>(1));
    auto tokenizer = MakeRef<TSLObjectTokenizer>();
    // The procedure is fed in as an object, because finding it by name would itself need a
    // dictionary.
    tokenizer->InitWithObject(procedure);
    // The first pass ends in an error, which leaves the interpreter running, and it would not take
    // a new tokenizer without Reset.
    interpreter->Reset();
    interpreter->InitWithTokenizer(tokenizer.get());
    EXPECT_EQ(ErrorOf([&] { interpreter->Execute(); }), "TSLStack error: no object to fetch at position 0");
  }
}

TEST_F(Interpreter, HostsMayDrainThePoolWhileTheScriptRuns) {
  // A host procedure that waits for a controller pumps the message loop,
  // and the update timer drains the pool meanwhile.
  Define(*interpreter, "wait", [](TSLInterpreter& running) {
    TSLStack& operands = running.Context().OperandStack();
    Ref<TSLObject> popped = operands.Pop();  // one count pending in the pool
    TSLString* made = TSLString::CreateWithString("made");  // only the pool holds it
    // A drain inside a running script must not free made, which is used again two lines below
    // through a plain pointer. The count of 2 after the run shows that its pool entry was kept;
    // the drain outside the run then takes it down to 1.
    TSLAutoreleasePool::Current().Drain();
    operands.Push(popped);
    operands.Push(made);
  });
  interpreter->InitWithTokenizer(TextTokenizer("[ 'abc' cvn wait ]").get());
  interpreter->Execute();
  EXPECT_EQ(StackText(Operands()), "[ /abc 'made' ]");
  TSLObject* made = static_cast<TSLArray*>(Operands().ObjectAtIndex(0))->ObjectAtIndex(1);
  EXPECT_EQ(made->RefCount(), 2);  // the array's and the pool's
  TSLAutoreleasePool::Current().Drain();
  EXPECT_EQ(made->RefCount(), 1);
}

TEST_F(Interpreter, CannotBeEnteredAgainWhileItRuns) {
  std::string nested;
  // The error is caught inside the host procedure, so the outer run is not disturbed and still
  // pushes 1.
  Define(*interpreter, "reenter", [&](TSLInterpreter& running) { nested = ErrorOf([&] { running.RunObject(); }); });
  interpreter->InitWithTokenizer(TextTokenizer("reenter 1").get());
  interpreter->Execute();
  EXPECT_EQ(nested, "TSLInterpreter.RunObject: interpreter is already running");
  EXPECT_EQ(StackText(Operands()), "1");
}

TEST_F(Interpreter, AStepLimitEndsEndlessLoops) {
  interpreter->SetStepLimit(100);
  interpreter->InitWithTokenizer(TextTokenizer("0 { 1 add } loop").get());
  EXPECT_EQ(ErrorOf([&] { interpreter->Execute(); }), "TSLInterpreter: step limit reached");
  // The count of steps is not renewed by another Execute, so a host can't get past the limit just
  // by calling again.
  EXPECT_EQ(ErrorOf([&] { interpreter->Execute(); }), "TSLInterpreter: step limit reached");
}

TEST_F(Interpreter, ObjectsWithoutAnActionArePushedLikeLiterals) {
  interpreter->InitWithTokenizer(TextTokenizer("5 cvx 'a' cvx [ 1 ] cvx @ cvx").get());
  interpreter->Execute();
  EXPECT_EQ(StackText(Operands()), "5 'a' [ 1 ] @");
  // v finds an executable 2. A number has nothing to execute, so it is pushed, once for each v.
  interpreter->InitWithTokenizer(TextTokenizer("/v 2 cvx def v v").get());
  interpreter->Execute();
  EXPECT_EQ(StackText(Operands()), "5 'a' [ 1 ] @ 2 2");
}

TEST(NameLookup, ANameSharedByTwoContextsResolvesInEach) {
  // One name object is run by two interpreters in the order first, second, first. A lookup
  // remembered in the name without regard to the context would give a wrong digit somewhere in
  // "121".
  auto procedure = MakeRef<TSLArray>(true);
  procedure->AddObject(MakeRef<TSLName>("v", true).get());
  Ref<TSLInterpreter> first = MakeRef<TSLInterpreter>(), second = MakeRef<TSLInterpreter>();
  first->Context().CurrentDictionary().AddObjectWithName(MakeRef<TSLLongint>(1).get(), "v");
  second->Context().CurrentDictionary().AddObjectWithName(MakeRef<TSLLongint>(2).get(), "v");
  std::string seen;
  for (TSLInterpreter* interpreter : {first.get(), second.get(), first.get()}) {
    auto tokenizer = MakeRef<TSLArrayTokenizer>();
    tokenizer->InitWithArray(procedure.get(), false);
    interpreter->Reset();
    interpreter->InitWithTokenizer(tokenizer.get());
    interpreter->Execute();
    seen += ObjectText(interpreter->Context().OperandStack().Pop().get());
  }
  EXPECT_EQ(seen, "121");
  TSLAutoreleasePool::Current().Drain();
}

TEST(Tokenizers, ArrayTokenizerPasses) {
  auto array = MakeRef<TSLArray>();
  array->AddObject(MakeRef<TSLLongint>(4).get());
  TSLArrayTokenizer tokenizer;
  // InitWithArray comes before SetPasses each time. Zero passes deliver nothing, and the endless
  // case is ended only by the limit in Delivered, so just its beginning is compared.
  tokenizer.InitWithArray(array.get(), true);
  tokenizer.SetPasses(3);
  EXPECT_EQ(Delivered(tokenizer), "4 4 4");
  tokenizer.InitWithArray(array.get(), true);
  tokenizer.SetPasses(0);
  EXPECT_EQ(Delivered(tokenizer), "");
  tokenizer.InitWithArray(array.get(), true);
  tokenizer.SetPasses(TSLArrayTokenizer::kEndless);
  EXPECT_EQ(Delivered(tokenizer).substr(0, 8), "4 4 4 4 ");
  EXPECT_TRUE(tokenizer.IsLoop());
}

TEST(Tokenizers, ForTokenizerCounts) {
  // The limit itself is included, and a negative increment counts down. In the last case, stepping
  // past 2147483647 would overflow 32 bits, so the tokenizer has to stop at the limit without
  // computing a next value that wraps.
  struct Case {
    std::int32_t initial, increment, limit;
    const char* delivered;
  } cases[] = {{1, 1, 3, "1 2 3"}, {3, -1, 1, "3 2 1"}, {1, 1, 0, ""}, {2147483646, 1, 2147483647, "2147483646 2147483647"}};
  auto empty = MakeRef<TSLArray>();
  for (const Case& c : cases) {
    TSLForTokenizer tokenizer;
    tokenizer.InitWithLongints(c.initial, c.increment, c.limit, empty.get());
    EXPECT_EQ(Delivered(tokenizer), c.delivered) << c.initial;
  }
  auto body = MakeRef<TSLArray>();
  body->AddObject(MakeRef<TSLName>("x").get());
  TSLForTokenizer tokenizer;
  // The body follows every counter value. 0.5, 0.75 and 1 are exact in binary, so the limit is met
  // without rounding.
  tokenizer.InitWithDoubles(0.5, 0.25, 1.0, body.get());
  EXPECT_EQ(Delivered(tokenizer), "0.5 /x 0.75 /x 1 /x");
}

TEST(Tokenizers, ForallTokenizerDeliversNamesInDictionaryOrder) {
  auto dictionary = MakeRef<TSLDictionary>();
  // "b" goes in first, yet "A" is delivered first. Only the names are delivered, as literals, and
  // never the values 1 and 2; the executable x of the body prints without a slash.
  dictionary->AddObjectWithName(MakeRef<TSLLongint>(1).get(), "b");
  dictionary->AddObjectWithName(MakeRef<TSLLongint>(2).get(), "A");
  auto body = MakeRef<TSLArray>();
  body->AddObject(MakeRef<TSLName>("x", true).get());
  TSLForallTokenizer tokenizer;
  tokenizer.InitWithCollection(dictionary.get(), body.get());
  EXPECT_EQ(Delivered(tokenizer), "/A x /b x");
}

TEST(Procedures, DispatchTableLimitsAndDefaults) {
  // Leaves RegisterProcedures as inherited, which raises with the name of the class.
  struct Unregistered : TSLPolymorphProcedure {
    const char* ClassName() const override { return "TUnregistered"; }
  } unregistered;
  EXPECT_EQ(ErrorOf([&] { unregistered.RegisterProcedures(); }), "TUnregistered.RegisterProcedures not overwritten");
  auto handler = [](TSLPolymorphProcedure&, TSLInterpreter&) {};
  // Entries for the same type are not merged: seven registrations for TSLLongint fill the table
  // and the eighth is refused.
  for (int i = 0; i < TSLPolymorphProcedure::kMaxEntries; ++i) unregistered.RegisterProcedure(typeid(TSLLongint), 0, handler);
  EXPECT_EQ(ErrorOf([&] { unregistered.RegisterProcedure(typeid(TSLLongint), 0, handler); }),
            "Procedure array has only 7 entries");
}

TEST(Procedures, BuiltinsAndTheirClasses) {
  auto dictionary = MakeRef<TSLDictionary>();
  TSLContext::RegisterBuiltins(*dictionary);
  // A builtin that is added or removed must change this number as well.
  EXPECT_EQ(dictionary->GetCount(), 39);
  const std::pair<const char*, const char*> classes[] = {
      {"add", "TSLAddProcedure"},   {"currentdict", "TSLCurrentdictProcedure"}, {"ifelse", "TSLIfElseProcedure"},
      {"cvlit", "TSLCvlitProcedure"}, {"undef", "TSLUndefProcedure"},           {"ge", "TSLGeProcedure"},
      {"forall", "TSLForallProcedure"}, {"exit", "TSLExitProcedure"}};
  for (const auto& [name, className] : classes) {
    TSLObject* procedure = dictionary->ObjectWithName(name);
    EXPECT_STREQ(procedure->ClassName(), className);
    EXPECT_TRUE(procedure->IsExecutable());
  }
  EXPECT_EQ(dictionary->LongintWithName("true")->Value(), -1);
  EXPECT_EQ(dictionary->LongintWithName("false")->Value(), 0);
}

}  // namespace
}  // namespace dalu::script
