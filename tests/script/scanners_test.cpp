/*
 * Feeds script text to the tokenizer and its scanners and checks the objects, the errors and the
 * number of characters consumed. Most syntax cases go through ScanText, which writes the objects
 * as one line. Other tests build a tokenizer themselves: InitWithStream, then AddStandardScanners,
 * then NextObject, which gives null at the end of the text. The last test calls scanners directly,
 * where Scan must succeed before Length and Result are read.
 */
#include <gtest/gtest.h>

#include "script/brackets.h"
#include "script/tokenizer.h"
#include "script/values.h"
#include "tests/script/script_test_util.h"

namespace dalu::script {
namespace {

using test::ErrorOf;
using test::ScanText;

// The text is a std::string so that it can hold a zero byte: the case of blank characters passes
// its length, 7, because a bare literal would end at its leading zero.
struct ScanCase {
  std::string text;
  std::string objects;  // ScanText of the text, or the exact error message
};

// GoogleTest finds this by argument type when it prints a parameter. At most 40 characters are
// shown, which keeps long cases readable.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << '"' << c.text.substr(0, 40) << '"'; }

class Scanning : public ::testing::TestWithParam<ScanCase> {
protected:
  // Runs after a failed case too, so objects still booked in the pool do not pass into the next
  // one.
  void TearDown() override { TSLAutoreleasePool::Current().Drain(); }
};

TEST_P(Scanning, TextGivesObjects) {
  const ScanCase& c = GetParam();
  // The scanned text is thrown as an exception so that success and failure leave ErrorOf the same
  // way and compare with one expected string: "12abc" arrives as "12 abc", an unclosed quote as
  // its message. As the lambda always throws, "no error" cannot come out.
  EXPECT_EQ(ErrorOf([&] {
              std::string objects = ScanText(c.text);
              throw std::runtime_error(objects);
            }),
            c.objects)
      << "text: " << c.text;
}

// Objects: a longint in decimal, a double with a leading d, a string quoted,
// a name with / when literal, nil @, marks and builders -ClassName-.
INSTANTIATE_TEST_SUITE_P(
    Syntax, Scanning,
    ::testing::Values(
        ScanCase{"12abc", "12 abc"}, ScanCase{"1.5E3", "d1500"}, ScanCase{"1e2", "d100"},
        ScanCase{"1E-5", "Syntax error: invalid character in input stream!"}, ScanCase{"$1F", "31"},
        ScanCase{"$ff", "255"}, ScanCase{"-17", "-17"}, ScanCase{"+4", "4"}, ScanCase{"1.", "d1"},
        ScanCase{"0.25 -0.5", "d0.25 d-0.5"}, ScanCase{"1.5.3", "Syntax error: invalid character in input stream!"},
        ScanCase{"-", "Syntax error: invalid character in input stream!"},
        ScanCase{"$", "Syntax error: invalid character in input stream!"},
        ScanCase{".5", "Syntax error: invalid character in input stream!"},
        ScanCase{"1E", "Syntax error: invalid character in input stream!"},
        ScanCase{"2147483648", "'2147483648' is not a valid integer value"}, ScanCase{"$FFFFFFFF", "-1"},
        ScanCase{"'it@'s'", "'it@'s'"}, ScanCase{"'a@nb'", "'a@nb'"}, ScanCase{"'a@lb'", "'a@lb'"},
        ScanCase{"'@@'", "'@@'"}, ScanCase{"'x@q'", "'xq'"}, ScanCase{"''", "''"},
        ScanCase{"'line\r\nbreak'", "'line@n@lbreak'"},
        ScanCase{"'open", "Syntax error: missing string termination"},
        ScanCase{"'open@", "Syntax error: missing string termination"},
        ScanCase{"/1a", "/1a"}, ScanCase{"/ x", "/ x"}, ScanCase{"a.b.c", "a.b.c"}, ScanCase{"/", "/"},
        ScanCase{"_x9 /y", "_x9 /y"}, ScanCase{"% comment\r7", "7"}, ScanCase{"% comment\n7", "7"},
        ScanCase{"1 % to the end", "1"}, ScanCase{"@ @", "@ @"},
        ScanCase{"[1 2]", "-TSLMark- 1 2 -TSLArrayBuilder-"},
        ScanCase{"{x}<>()", "-TSLProcedureMark- x -TSLProcedureBuilder- -TSLMark- -TSLDictionaryBuilder- "
                            "-TSLMark- -TSLRecordFactoryBuilder-"},
        ScanCase{std::string("\0\b\t\n\r 5", 7), "5"},
        ScanCase{"\"", "Syntax error: invalid character in input stream!"},
        ScanCase{"1,2", "Syntax error: invalid character in input stream!"},
        ScanCase{"#", "Syntax error: invalid character in input stream!"},
        ScanCase{"\x01", "Syntax error: invalid character in input stream!"}, ScanCase{"", ""}));

TEST(Scanners, BracketObjects) {
  TSLStreamTokenizer tokenizer;
  tokenizer.InitWithStream(MakeRef<TSLLookaheadStringStream>("[<({])>}").get());
  tokenizer.AddStandardScanners();
  std::string marks;
  std::vector<int> deltas;
  std::vector<bool> executable;
  while (Ref<TSLObject> object = tokenizer.NextObject()) {
    // Only the opening brackets give marks; for the closing ones As yields null, so they count in
    // the two vectors but not here.
    if (auto* mark = As<TSLMark>(object.get())) marks += mark->Bracket();
    deltas.push_back(object->NestingDelta());
    executable.push_back(object->IsExecutable());
  }
  EXPECT_EQ(marks, "[<({");
  // Each opening adds 1 and each closing takes 1 away, so the running sum is the nesting depth and
  // balanced text returns to 0.
  EXPECT_EQ(deltas, (std::vector<int>{1, 1, 1, 1, -1, -1, -1, -1}));
  // Of the openings only the procedure mark is executable; all four builders are.
  EXPECT_EQ(executable, (std::vector<bool>{false, false, false, true, true, true, true, true}));
}

TEST(Scanners, NamesAreExecutableUnlessWrittenWithSlash) {
  TSLStreamTokenizer tokenizer;
  tokenizer.InitWithStream(MakeRef<TSLLookaheadStringStream>("abc /abc").get());
  tokenizer.AddStandardScanners();
  EXPECT_TRUE(tokenizer.NextObject()->IsExecutable());
  EXPECT_FALSE(tokenizer.NextObject()->IsExecutable());
  EXPECT_EQ(tokenizer.NextObject().get(), nullptr);
}

// With no first character claimed twice, which scanner takes a token cannot depend on the order in
// which the scanners were added.
TEST(Scanners, StartSetsDoNotOverlap) {
  Ref<TSLScanner> scanners[] = {
      MakeRef<TSLNumberScanner>(),        MakeRef<TSLWhitespaceScanner>(), MakeRef<TSLStringScanner>(),
      MakeRef<TSLIdentScanner>(),         MakeRef<TSLArrayScanner>(),      MakeRef<TSLDictionaryScanner>(),
      MakeRef<TSLRecordFactoryScanner>(), MakeRef<TSLProcedureScanner>(),  MakeRef<TSLCommentScanner>(),
      MakeRef<TSLNilScanner>()};
  CharSet all;
  std::size_t total = 0;
  for (const Ref<TSLScanner>& scanner : scanners) {
    // Compared with the union of all earlier sets, so one pass covers every pair.
    EXPECT_TRUE((all & scanner->StartSet()).none()) << scanner->ClassName();
    all |= scanner->StartSet();
    total += scanner->StartSet().count();
  }
  // 13 number, 6 blank, 1 quote, 54 name, 8 brackets, % and @.
  EXPECT_EQ(total, 84u);
}

TEST(Scanners, NilIsTheOneNilObject) {
  TSLStreamTokenizer tokenizer;
  tokenizer.InitWithStream(MakeRef<TSLLookaheadStringStream>("@").get());
  tokenizer.AddStandardScanners();
  // Compares addresses, not contents: each @ must give the shared instance.
  EXPECT_EQ(tokenizer.NextObject().get(), TSLNil::Instance());
}

TEST(Scanners, LongTokensAreCutAndSkippedWhole) {
  // Lengths beyond 32 KB must not wrap: the tokenizer lands right after each token.
  std::string longName(40000, 'n');
  std::string longString = "'" + std::string(40000, 's') + "'";
  std::string longComment = "%" + std::string(40000, 'c') + "\n";
  // The object keeps 255 characters, but the tokenizer must move past the whole token. If it moved
  // by the kept length, the other 39745 letters would appear as further names before the 1.
  EXPECT_EQ(ScanText(longName + " 1 " + longString + " 2 " + longComment + "3"),
            std::string(255, 'n') + " 1 '" + std::string(255, 's') + "' 2 3");
}

// Length counts characters of the source, not of the resulting text: 'a@nb' is 6 with both quotes
// and the two-character escape. A comment takes the \r that ends it and leaves the \n, so
// "%ab\r\n" gives 4.
TEST(Scanners, AcceptedLengths) {
  struct Case {
    Ref<TSLScanner> scanner;
    std::string text;
    int length;
  } cases[] = {
      {MakeRef<TSLNumberScanner>(), "12abc", 2},     {MakeRef<TSLNumberScanner>(), "1.5E3 ", 5},
      {MakeRef<TSLStringScanner>(), "'a@nb' x", 6},  {MakeRef<TSLIdentScanner>(), "/ab c", 3},
      {MakeRef<TSLIdentScanner>(), "a.b[", 3},       {MakeRef<TSLCommentScanner>(), "%ab\r\n", 4},
      {MakeRef<TSLWhitespaceScanner>(), " \t\r\nx", 4},
  };
  for (Case& c : cases) {
    TSLLookaheadStringStream stream(c.text);
    ASSERT_TRUE(c.scanner->Scan(stream)) << c.text;
    EXPECT_EQ(c.scanner->Length(), c.length) << c.text;
    // Comments and blanks are consumed like other tokens but have an empty Result.
    bool makesObject = !As<TSLCommentScanner>(c.scanner.get()) && !As<TSLWhitespaceScanner>(c.scanner.get());
    EXPECT_EQ(static_cast<bool>(c.scanner->Result()), makesObject) << c.text;
  }
  TSLLookaheadStringStream stream("x");
  EXPECT_FALSE(MakeRef<TSLNumberScanner>()->Scan(stream));
}

}  // namespace
}  // namespace dalu::script
