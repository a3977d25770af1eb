/*
 * Runs short scripts from start to end and compares the whole operand stack, and any error after
 * it, as one line of text. The cases are tables of script and expected text, grouped by subject,
 * and a single parameterized test passes each script to RunText. Since operands left behind by a
 * failed script are part of the expected text, the tables also fix what each operator has consumed
 * by the time it raises. The later tables cover operands that are still held elsewhere, and input
 * that ends early, nests brackets wrongly or never stops.
 */
#include <gtest/gtest.h>

#include "script/brackets.h"
#include "script/interpreter.h"
#include "script/object_text.h"
#include "script/procedures.h"
#include "script/run_tokenizers.h"
#include "script/tokenizer.h"
#include "script/values.h"
#include "tests/script/script_test_util.h"

namespace dalu::script {
namespace {

using test::ErrorOf;
using test::RunText;

// One row of a table. For "1 2 nosuch" the result would be "1 | 2 | error: " and the message:
// entries from the bottom up, then the error. An empty result means that the script left nothing
// and raised nothing.
struct ScriptCase {
  std::string script;
  std::string result;  // the operand stack, " | " between entries, then any error
};

// gtest finds this function by its name and argument type and uses it to show a parameter. The
// script is cut to 50 characters to keep the listing short; a failure still prints it in full.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << '"' << c.script.substr(0, 50) << '"'; }

// Holds no interpreter of its own. The cases rely on RunText starting afresh each time: one of
// them defines /add as 1, and others still expect add to be the operator.
class Scripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(Scripts, StackAfterRunning) { EXPECT_EQ(RunText(GetParam().script), GetParam().result) << GetParam().script; }

// The error of an operator that finds its second operand missing. The number is the depth below
// the top with its sign turned: the top is 0, the entry under it -1. So "7 1 index" reports -1, "7
// -1 index" reports 1, and "1 { } for", which looks for its initial value at depth 2, reports -2.
const char* kUnderflow = "error: TSLStack error: no object to fetch at position -1";

// Square brackets run their content, so "[ 1 2 add ]" gives "[ 3 ]", while a procedure stores the
// names unrun. A bracket inside a procedure is stored as a mark and a builder object, and the
// inner object is made only when the outer procedure runs: "{ { 1 } } exec" gives "{ 1 }". When
// closing a dictionary or a record factory fails, the mark and the elements stay on the stack.
// Names in a dictionary ignore case, so /a and /A are duplicates. Brackets need no spaces around
// them.
INSTANTIATE_TEST_SUITE_P(
    Brackets, Scripts,
    ::testing::Values(
        ScriptCase{"[ 1 2 add ]", "[ 3 ]"}, ScriptCase{"{ 1 2 add }", "{ 1 2 add }"},
        ScriptCase{"< /a 1 /b 2 >", "< /a 1 /b 2 >"},
        ScriptCase{"< /a >", "-TSLMark- | /a | error: Syntax error: Odd number of elements in dictionary"},
        ScriptCase{"< 1 2 >", "-TSLMark- | 1 | 2 | error: Invalid class typecast"},
        ScriptCase{"< /a 1 /A 2 >", "-TSLMark- | /a | 1 | /A | 2 | error: Object with name 'A' already exists in TSLDictionary"},
        ScriptCase{"[ 1 >", "-TSLMark- | 1 | error: Syntax error: Dictionary not opened"},
        ScriptCase{"]", "error: Syntax error: Array not opened"},
        ScriptCase{"}", "error: Syntax error: Procedure not opened"},
        ScriptCase{")", "error: Syntax error: RecordFactory not opened"},
        ScriptCase{"( [ ] )", "-TSLMark- | [ ] | error: Syntax error: RecordFactory format error"},
        ScriptCase{"( [ [ 'P' 'x' ] ] [ [ 0 5 ] ] ) 0 get", "-TSLRecordFactory- | 0 | error: Procedure "
                                                             "'TSLGetProcedure' doesn't work on object with class "
                                                             "TSLRecordFactory"},
        ScriptCase{"( [ [ 'P' 'x' ] ] [ [ 0 5 ] ] ) { } forall", "-TSLRecord-"},
        ScriptCase{"{ { 1 } } exec", "{ 1 }"}, ScriptCase{"{ { 1 } }", "{ -TSLProcedureMark- 1 -TSLProcedureBuilder- }"},
        ScriptCase{"[ [ 1 ] [ ] ]", "[ [ 1 ] [ ] ]"}, ScriptCase{"{ [ 1 ] < /a 2 > }", "{ -TSLMark- 1 -TSLArrayBuilder- -TSLMark- /a 2 -TSLDictionaryBuilder- }"},
        ScriptCase{"[1 2]{3}", "[ 1 2 ] | { 3 }"}));

// def replaces an existing entry, but put raises on one, so undef has to come before a put of the
// same name. Lookup starts at the innermost dictionary: after "2 dict begin /add 7 def", add gives
// 7, and after end it gives 1 again. The repeat cases run the same name object several times while
// its meaning changes. With v as 1 outside and 2 inside, the first pass pushes 2 and undefines it,
// so the second pushes 1; a result kept from the first pass would be wrong.
INSTANTIATE_TEST_SUITE_P(
    Names, Scripts,
    ::testing::Values(
        ScriptCase{"/x 5 def x x add", "10"}, ScriptCase{"/x 5 def /x 6 def x", "6"},
        ScriptCase{"/add 1 def 2 dict begin /add 7 def add end add", "7 | 1"},
        ScriptCase{"1 dict begin /true 3 def true end true", "3 | -1"},
        ScriptCase{"true", "-1"}, ScriptCase{"false", "0"}, ScriptCase{"nosuch", "error: TSLContext.ResolveName: object with name 'nosuch' not found"},
        ScriptCase{"/a 1 dict def a.b", "error: TSLContext.ResolveName: object with name 'a' isn't from type TSLClass"},
        ScriptCase{"/f { 1 2 } def f f", "1 | 2 | 1 | 2"}, ScriptCase{"/p [ 1 ] def p", "[ 1 ]"},
        ScriptCase{"'abc' cvn", "/abc"}, ScriptCase{"/abc 42 def 'abc' cvn cvx exec", "42"},
        ScriptCase{"/abc 42 def /abc exec", "42"}, ScriptCase{"/n /m cvx def /m 8 def n", "8"},
        ScriptCase{"/x 5 cvx def x", "5"}, ScriptCase{"/x 5 def x cvx x", "5 | 5"},
        ScriptCase{"[ 1 ] cvx exec", "1"}, ScriptCase{"@", "@"}, ScriptCase{"/v 1 def currentdict /v known", "-1"},
        ScriptCase{"currentdict /zz known", "0"}, ScriptCase{"currentdict /v 2 put v", "2"},
        ScriptCase{"/v 1 def currentdict /v 2 put", "error: Object with name 'v' already exists in TSLDictionary"},
        // A name run again finds what it stands for now.
        ScriptCase{"/x 1 def 3 { x /x x 1 add def } repeat", "1 | 2 | 3"},
        ScriptCase{"/v 1 def 2 { v 1 dict begin /v 9 def v end } repeat", "1 | 9 | 1 | 9"},
        ScriptCase{"/v 1 def 1 dict begin /v 2 def 2 { v currentdict /v undef } repeat end", "2 | 1"},
        ScriptCase{"/q 1 def 2 { q currentdict /q undef currentdict /q 7 put } repeat", "1 | 7"},
        ScriptCase{"/x [ 1 ] def 2 { x /x [ 2 ] def } repeat", "[ 1 ] | [ 2 ]"}));

INSTANTIATE_TEST_SUITE_P(
    Operators, Scripts,
    ::testing::Values(
        ScriptCase{"2 3 sub", "-1"}, ScriptCase{"2.0 3.0 sub", "-1"}, ScriptCase{"2.5 2.0 mul 7 6 mul", "5 | 42"},
        ScriptCase{"2 3.0 add", "error: Object at index 0 is not a TSLDouble object"},
        ScriptCase{"'ab' 'cd' add", "'abcd'"},
        ScriptCase{"'ab' [ ] add", "'ab' | [ ] | error: Procedure 'TSLAddProcedure' doesn't work on object with class TSLArray"},
        ScriptCase{"add", "error: TSLStack error: no object to fetch at position 0"},
        ScriptCase{"1 2 lt 2 1 lt 2 2 le 1 1 eq 1 1.0 eq", "1 | 0 | 1 | -1 | 0"},
        ScriptCase{"1.5 2.5 gt 3 3 ge 'a' 'a' eq 'a' 'b' ne", "0 | 1 | -1 | -1"},
        ScriptCase{"true not true", "0 | -1"}, ScriptCase{"true false and false true or", "0 | -1"},
        ScriptCase{"12 10 and 12 10 or 0 not", "8 | 14 | -1"},
        ScriptCase{"1 2 exch", "2 | 1"}, ScriptCase{"1 exch", std::string("1 | ") + kUnderflow},
        ScriptCase{"pop 5 pop", ""}, ScriptCase{"1 2 3 2 index", "1 | 2 | 3 | 1"}, ScriptCase{"7 0 index", "7 | 7"},
        ScriptCase{"7 1 index", "7 | error: TSLStack error: no object to fetch at position -1"},
        ScriptCase{"7 -1 index", "7 | error: TSLStack error: no object to fetch at position 1"},
        ScriptCase{"-2147483648 index", "error: TSLStack error: no object to fetch at position 2147483648"},
        ScriptCase{"@ dup", "@ | error: TSLNil error: CopyObject method not implemented"},
        ScriptCase{"@ @ eq", "error: TSLNil error: IsEqual method not implemented"},
        ScriptCase{"[ 1 2 ] dup 0 9 put", "[ 1 2 ]"}, ScriptCase{"[ 1 2 ] dup 0 9 put 0 get", "1"},
        ScriptCase{"/a [ 1 ] def a dup 0 5 put a", "[ 1 ] | [ 1 ]"},
        ScriptCase{"/a [ 1 ] def a 0 5 put a", "[ 5 1 ]"},
        ScriptCase{"[ 10 20 ] 1 get", "20"}, ScriptCase{"/a [ 10 20 ] def a 1 99 put a", "[ 10 99 20 ]"},
        ScriptCase{"[ 10 ] 2 0 put", "error: TSLArray.InsertObject: Index out of bounds (Elements: 1 Index: 2 )"},
        ScriptCase{"[ 10 ] 1 get", "error: TSLArray.ObjectAtIndex: no object to fetch at index 1"},
        ScriptCase{"< /a 1 > /b get", "error: TSLDictionary error: no object named b"},
        ScriptCase{"< /a 1 > /a get < /a 1 > 'a' get", "1 | < /a 1 > | error: Invalid class typecast"},
        ScriptCase{"/d < /a 1 > def d /a undef d d /q undef d 'x' undef", "< >"},
        ScriptCase{"< /a 1 > 5 undef", "< /a 1 > | error: Invalid class typecast"},
        ScriptCase{"5 /a known", "error: Object at index 0 is not a TSLDictionary object"},
        ScriptCase{"3 cvs 2.5 cvs 'x' cvs", "'3' | '2.5' | 'x' | error: Procedure 'TSLCvsProcedure' doesn't work on object with class TSLString"},
        ScriptCase{"0 dict", "< >"}, ScriptCase{"1.5 dict", "error: Object at index 0 is not a TSLLongint object"},
        ScriptCase{"2147483647 1 add -2147483648 1 sub 65536 65536 mul 65537 65537 mul", "-2147483648 | 2147483647 | 0 | 131073"},
        ScriptCase{"5 exec", "5 | error: Procedure 'TSLExecProcedure' doesn't work on object with class TSLLongint"}));

// A count of zero or less runs no pass. The cases at both ends of the integer range count passes
// by dropping the counter and adding 1; exactly 2 shows that the loop neither wraps nor loses its
// last value. "1.9 1 3" counts from 1, as the fraction is dropped, while a double limit after
// integers raises. exit passes through the procedure of an if to the loop around it, but exec is
// no loop, so exit raises there. forall over a dictionary pushes the names in sorted order.
INSTANTIATE_TEST_SUITE_P(
    Control, Scripts,
    ::testing::Values(
        ScriptCase{"3 { 7 } repeat", "7 | 7 | 7"}, ScriptCase{"0 { 7 } repeat -1 { 7 } repeat", ""},
        ScriptCase{"0 40000 { 1 add } repeat", "40000"},
        ScriptCase{"1 1 3 { } for", "1 | 2 | 3"}, ScriptCase{"1.0 0.5 2.0 { } for", "1 | 1.5 | 2"},
        ScriptCase{"1 1 3.0 { } for", "error: Invalid class typecast"},
        ScriptCase{"3 -1 1 { } for 1 1 0 { } for", "3 | 2 | 1"},
        ScriptCase{"1.9 1 3 { } for", "1 | 2 | 3"},
        ScriptCase{"0 1 1 100 { add } for", "5050"},
        ScriptCase{"0 2147483646 1 2147483647 { pop 1 add } for", "2"},
        ScriptCase{"0 -2147483647 -1 -2147483648 { pop 1 add } for", "2"},
        ScriptCase{"/x 1 2 { } for", "error: Invalid class typecast"},
        ScriptCase{"1 { } for", "1 | error: TSLStack error: no object to fetch at position -2"},
        ScriptCase{"{ 1 exit 2 } loop", "1"}, ScriptCase{"1 1 10 { dup 3 eq { exit } if } for", "1 | 2 | 3"},
        ScriptCase{"exit", "error: TSLExitProcedure.Execute: exit called without  enclosing loop"},
        ScriptCase{"{ exit } exec", "error: TSLExitProcedure.Execute: exit called without  enclosing loop"},
        ScriptCase{"< /b 2 /a 1 > { } forall", "/a | /b"}, ScriptCase{"[ 5 6 ] { } forall", "5 | 6"},
        ScriptCase{"0 [ 1 2 3 ] { add } forall", "6"}, ScriptCase{"[ ] { 1 } forall", ""},
        ScriptCase{"5 { } forall", "error: Invalid class typecast"},
        ScriptCase{"1 { 2 } if 0 { 3 } if", "2"}, ScriptCase{"1 { 2 } { 3 } ifelse 0 { 2 } { 3 } ifelse", "2 | 3"},
        ScriptCase{"1.0 { 2 } if", "error: Object at index 0 is not a TSLLongint object"},
        ScriptCase{"/f { dup 0 gt { 1 sub f } if } def 5 f", "0"}));

// A result may be made of an operand that nothing else holds; an operand that
// a dictionary, a procedure or an array also holds stays as it was.
INSTANTIATE_TEST_SUITE_P(
    SharedOperands, Scripts,
    ::testing::Values(
        ScriptCase{"/x 5 def x 1 add x", "6 | 5"}, ScriptCase{"/x 5 def x x mul x", "25 | 5"},
        ScriptCase{"/x 2.5 def x 1.0 sub x", "1.5 | 2.5"}, ScriptCase{"/t 6 def t not t", "-7 | 6"},
        ScriptCase{"/s 'ab' def s 'cd' add s", "'abcd' | 'ab'"},
        ScriptCase{"/p { 3 1 add } def p p", "4 | 4"},
        ScriptCase{"/a [ 1 2 ] def a 0 get 1 sub a", "0 | [ 1 2 ]"},
        ScriptCase{"/d < /a 10 > def d /a get 1 add d", "11 | < /a 10 >"},
        ScriptCase{"7 dup 1 add", "7 | 8"}, ScriptCase{"7 0 index 1 add exch 2 add", "8 | 9"},
        // Numbers, arrays and tokenizers made and freed at every pass.
        ScriptCase{"0 1 1 1000 { 3 mul 2 add exch 1 add exch pop } for", "1000"},
        ScriptCase{"/a 1 def /b 2 def /c 3 def 0 1000 { a add b sub c add c sub } repeat", "-1000"},
        ScriptCase{"0 1 1 1000 { [ 1 2 3 4 5 ] 2 get add pop 1 add } for", "1000"},
        ScriptCase{"0 1 1 300 { pop [ 1 1 300 { } for ] 299 get add } for", "90000"}));

// The mended faults.
INSTANTIATE_TEST_SUITE_P(
    Mends, Scripts,
    ::testing::Values(
        ScriptCase{"[ 1 2", "-TSLMark- | 1 | 2 | error: Syntax error: unexpected end of input"},
        ScriptCase{"{ 1", "-TSLProcedureMark- | 1 | error: Syntax error: unexpected end of input"},
        ScriptCase{"{ [ }", "-TSLProcedureMark- | -TSLMark- | -TSLProcedureBuilder- | error: Syntax error: unexpected end of input"},
        ScriptCase{"{ ] }", "-TSLProcedureMark- | -TSLArrayBuilder- | error: Syntax error: procedure closed by a bracket of another kind"},
        ScriptCase{"{ ) 1 }", "-TSLProcedureMark- | -TSLRecordFactoryBuilder- | error: Syntax error: procedure closed by a bracket of another kind"},
        ScriptCase{"exch", "error: TSLStack error: no object to fetch at position -1"},
        ScriptCase{"1 eq", std::string("1 | ") + kUnderflow}, ScriptCase{"1 ne", std::string("1 | ") + kUnderflow},
        ScriptCase{"/x def", std::string("/x | ") + kUnderflow}, ScriptCase{"5 /x def", "5 | /x | error: Invalid class typecast"},
        ScriptCase{"/x undef", std::string("/x | ") + kUnderflow},
        ScriptCase{"/x known", std::string("/x | ") + kUnderflow},
        ScriptCase{"/f { f } def f", "error: TSLStack error: stack overflow (more than 65535 entries)"},
        ScriptCase{"/d < /a 1 /b 2 /c 3 > def d { d /c undef } forall", "/a | /b"},
        ScriptCase{"/d < /a 1 /b 2 /c 3 /e 4 > def d { dup /b eq { d /c undef d /e undef d /a undef } if } forall",
                   "/a | /b"}));

// The loop has no exit, so only the limit of the operand stack ends it. The stack is still printed
// with the error, which makes the result very long, and just its end is compared.
TEST(Mends, OperandGrowthEndsInAnError) {
  std::string result = RunText("{ 1 } loop");
  const std::string tail = "1 | 1 | error: TSLStack error: stack overflow (more than 65535 entries)";
  // The sizes are unsigned: with a result shorter than the tail, the subtraction below would wrap
  // and substr would throw, so the test has to stop here.
  ASSERT_GT(result.size(), tail.size());
  EXPECT_EQ(result.substr(result.size() - tail.size()), tail);
}

}  // namespace
}  // namespace dalu::script
