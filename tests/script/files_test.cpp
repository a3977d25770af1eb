/*
 * Checks how script text gets from disk to the operand stack, from single characters up to the
 * slrun program run as a child process. Most tests write a small file into the program directory,
 * open it as a TSLCharFile and read it directly, through the section indexer or through a
 * deserializer. All these readers share the file's position, so a Seek decides where decoding
 * begins and each read moves the next one on. The slrun tests see only its exit status and what it
 * prints to standard output.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "script/char_file.h"
#include "script/deserializer.h"
#include "script/object_text.h"
#include "script/run_script.h"
#include "script/script_file_procedures.h"
#include "script/values.h"
#include "tests/script/script_test_util.h"
#include "tests/support/test_env.h"

namespace dalu::script {
namespace {

using dalu::test::ProgramDir;
using dalu::test::WriteFile;
using test::ErrorOf;

// Drains the autorelease pool after each test, so that objects still pending there don't live on
// into the next one.
class Files : public ::testing::Test {
protected:
  void TearDown() override { TSLAutoreleasePool::Current().Drain(); }

  // A file of the program directory with the content, opened.
  Ref<TSLCharFile> OpenWith(const std::string& name, const std::string& content) {
    // The content has to be on disk and the name set before Open, which raises when it can't open
    // the named file.
    WriteFile(name, content);
    auto file = MakeRef<TSLCharFile>();
    file->SetFileName((ProgramDir() / name).string());
    file->Open();
    return file;
  }
};

TEST_F(Files, ReadingToTheEnd) {
  Ref<TSLCharFile> file = OpenWith("ab.txt", "ab");
  EXPECT_EQ(file->Size(), 2);
  EXPECT_EQ(file->ReadChar(), 'a');
  EXPECT_FALSE(file->Eof());
  EXPECT_EQ(file->ReadChar(), 'b');
  EXPECT_TRUE(file->Eof());
  EXPECT_EQ(ErrorOf([&] { file->ReadChar(); }), "Try to read past the end of the file");
  // The failed read did not move the position; it still equals the size.
  EXPECT_EQ(file->Position(), 2);
  EXPECT_EQ(ErrorOf([] { TSLCharFile().ReadChar(); }), "File not opened");
}

TEST_F(Files, Seeking) {
  Ref<TSLCharFile> file = OpenWith("seek.txt", "0123456789");
  // Seeking to exactly the size is allowed and means end of file; 11 is the first position
  // refused. Both refused seeks leave the position at 10.
  file->Seek(10);
  EXPECT_TRUE(file->Eof());
  EXPECT_EQ(ErrorOf([&] { file->Seek(11); }), "Try to seek past the end of the file");
  EXPECT_EQ(ErrorOf([&] { file->Seek(-1); }), "Try to seek to a position less than zero");
  EXPECT_EQ(file->Position(), 10);
  file->Seek(3);
  EXPECT_FALSE(file->Eof());
  EXPECT_EQ(file->ReadChar(), '3');
}

TEST_F(Files, SeekInsideTheWindowReadsNothingFromDisk) {
  Ref<TSLCharFile> file = OpenWith("window.txt", "abcdef");
  file->ReadChar();
  file->ReadChar();
  WriteFile("window.txt", "ABCDEF");  // only a read from the disk would see this
  file->Seek(0);
  EXPECT_EQ(file->ReadChar(), 'a');
  file->Seek(5);
  EXPECT_EQ(file->ReadChar(), 'f');
}

TEST_F(Files, ReadsThroughA1024ByteWindow) {
  std::string content(3000, 'x');
  // Index 1024 is the first character of the second window, so a refill that lost or repeated a
  // character would show here.
  content[1024] = 'y';
  Ref<TSLCharFile> file = OpenWith("big.txt", content);
  // Samples are taken at i = 0, 1024 and 2048, the reads that need a refill. 3000 - 2 * 1024 = 952
  // bytes are left for the last one.
  std::vector<std::size_t> fills;  // the window after the first read from each refill
  for (int i = 0; i < 3000; ++i) {
    char c = file->ReadChar();
    if (i == 1024) {
      EXPECT_EQ(c, 'y');
    }
    if (i % 1024 == 0) fills.push_back(file->BufferFill());
  }
  EXPECT_EQ(fills, (std::vector<std::size_t>{1024, 1024, 952}));
}

TEST_F(Files, OpenErrors) {
  auto file = MakeRef<TSLCharFile>();
  EXPECT_EQ(ErrorOf([&] { file->Open(); }), "TSLCharFile error: File '' couldn't be opened");
  file->SetFileName((ProgramDir() / "missing.sl").string());
  EXPECT_EQ(ErrorOf([&] { file->Open(); }),
            "TSLCharFile error: File '" + (ProgramDir() / "missing.sl").string() + "' couldn't be opened");
  file->SetFileName(ProgramDir().string());
  EXPECT_NE(ErrorOf([&] { file->Open(); }), "no error");
  // OpenFile reports failure by a negative result, where Open raises. Neither leaves the file
  // open.
  EXPECT_LT(file->OpenFile((ProgramDir() / "missing.sl").string(), O_RDONLY), 0);
  EXPECT_FALSE(file->IsOpen());
}

TEST_F(Files, FileNameParts) {
  TSLCharFile file;
  file.SetFileName("/pkg/dir/image.H86");
  EXPECT_EQ(file.FileNamePart(0), "/pkg/dir/image.H86");
  EXPECT_EQ(file.FileNamePart(1), "image.H86");
  EXPECT_EQ(file.FileNamePart(2), "/pkg/dir/");
  EXPECT_EQ(file.FileNamePart(3), ".H86");
  EXPECT_EQ(file.FileNamePart(4), "");
  file.SetFileName("plain");
  // Without a slash there is no directory part, and without a dot no extension.
  EXPECT_EQ(file.FileNamePart(2), "");
  EXPECT_EQ(file.FileNamePart(3), "");
}

TEST_F(Files, ReadUntilCutsAt255) {
  // The result is cut to 255 characters, but the whole line and its newline are consumed. Both the
  // rest of the line and "next" offer an 'n', so only the position tells them apart: 300 + 1 for
  // the newline + 1 for the character read = 302.
  Ref<TSLCharFile> file = OpenWith("line.txt", std::string(300, 'n') + "\nnext");
  EXPECT_EQ(file->ReadUntil(MakeCharSet("\n")), std::string(255, 'n'));
  EXPECT_EQ(file->ReadChar(), 'n');
  EXPECT_EQ(file->Position(), 302);
}

TEST_F(Files, FindTextAlsoInsidePartialMatches) {
  // The first "\r\n" matches until the '\r' at index 3 breaks it off, and that same '\r' begins
  // the real match. The result is the position after the marker: it covers indexes 3 to 11, so the
  // answer is 12, where 'a' stands. The second search runs from there to the end and finds
  // nothing.
  Ref<TSLCharFile> file = OpenWith("find.txt", "x\r\n\r\n%@FILE:a");
  EXPECT_EQ(TSLFileScanner::FindText(*file, "\r\n%@FILE:"), 12);
  EXPECT_EQ(TSLFileScanner::FindText(*file, "zz"), -1);
}

TEST_F(Files, IndexerFindsTheSections) {
  const std::string script = "[ 1 ]";
  // The sections vary what the indexer must accept: a blank line before a marker, a name ended by
  // "\n" alone, and a name of 300 characters, which is stored under its first 255.
  const std::string package = script + "\r\n%@FILE:a.hex\r\nAAAA" + "\r\n\r\n%@FILE:b.grd\r\nBB" +
                              "\r\n%@FILE:c.hem\nCC" + "\r\n%@FILE:" + std::string(300, 'd') + "\r\nDD";
  Ref<TSLCharFile> file = OpenWith("pkg.ipk", package);
  TSLFileIndexer indexer;
  // Before indexing, an unknown name answers -1; once a file is indexed, it raises instead.
  EXPECT_EQ(indexer.PositionOf("a.hex"), -1);
  indexer.IndexFile(*file);
  struct Section {
    std::string name, data;
  } sections[] = {{"a.hex", "AAAA"}, {"B.GRD", "BB"}, {"c.hem", "CC"}, {std::string(255, 'd'), "DD"}};
  for (const Section& section : sections) {
    std::int32_t start = indexer.PositionOf(section.name);
    // A negative start cast to size_t would become a huge offset and make substr throw, so the
    // test stops here.
    ASSERT_GE(start, 0) << section.name;
    EXPECT_EQ(package.substr(static_cast<std::size_t>(start), 2), section.data.substr(0, 2)) << section.name;
  }
  EXPECT_EQ(ErrorOf([&] { indexer.PositionOf("x.hex"); }), "TSLDictionary error: no object named x.hex");

  // Section names ignore case, so "a" and "A" collide.
  Ref<TSLCharFile> twice = OpenWith("twice.ipk", "x\r\n%@FILE:a\r\n1\r\n%@FILE:A\r\n2");
  EXPECT_EQ(ErrorOf([&] { TSLFileIndexer().IndexFile(*twice); }), "Object with name 'A' already exists in TSLDictionary");
}

TEST_F(Files, IndexerIgnoresAMarkerOnTheFirstLine) {
  // A marker counts only with the line break before it, which the first line can't have.
  Ref<TSLCharFile> file = OpenWith("first.ipk", "%@FILE:a\r\ndata");
  TSLFileIndexer indexer;
  indexer.IndexFile(*file);
  EXPECT_EQ(ErrorOf([&] { indexer.PositionOf("a"); }), "TSLDictionary error: no object named a");
}

TEST_F(Files, DeserializerDecodesOneObjectAtATime) {
  Ref<TSLCharFile> file = OpenWith("two.slaf", "< /a 1 >\r\n< /b [ 2 3 ] >\r\n");
  auto decoder = MakeRef<TSLDeserializer>();
  EXPECT_EQ(decoder->ArchiveTag(), "SLAF");
  decoder->Open(*file);
  EXPECT_EQ(ObjectText(decoder->DecodeObject().get()), "< /a 1 >");
  EXPECT_EQ(ObjectText(decoder->DecodeObject().get()), "< /b [ 2 3 ] >");
  EXPECT_EQ(decoder->DecodeObject().get(), nullptr);
  decoder->Close();
}

TEST_F(Files, DeserializerRunsNamesAsItReads) {
  Ref<TSLCharFile> file = OpenWith("true.slaf", "true");
  TSLDeserializer decoder;
  decoder.Open(*file);
  Ref<TSLObject> decoded = decoder.DecodeObject();
  // The name true was looked up and run, so the decoded object is its value and not a name.
  ASSERT_NE(As<TSLLongint>(decoded.get()), nullptr);
  EXPECT_EQ(As<TSLLongint>(decoded.get())->Value(), -1);
  decoder.Close();
}

TEST_F(Files, DeserializerStateErrors) {
  Ref<TSLCharFile> file = OpenWith("state.slaf", "1");
  TSLDeserializer decoder;
  EXPECT_EQ(ErrorOf([&] { decoder.DecodeObject(); }), "Deserializer not opened!");
  EXPECT_EQ(ErrorOf([&] { decoder.Execute(); }), "Deserializer not opened!");
  EXPECT_EQ(ErrorOf([&] { decoder.Close(); }), "Deserializer is not open. Close failed!");
  decoder.Open(*file);
  EXPECT_EQ(ErrorOf([&] { decoder.Open(*file); }), "Deserializer was already opened!");
  EXPECT_TRUE(decoder.Execute());
  decoder.Close();
}

TEST_F(Files, AnEmptyFileDecodesToNothing) {
  Ref<TSLCharFile> file = OpenWith("empty.slaf", "");
  TSLDeserializer decoder;
  decoder.Open(*file);
  EXPECT_EQ(decoder.DecodeObject().get(), nullptr);
  decoder.Close();
}

TEST_F(Files, ReopeningStartsAfreshButKeepsDefinitions) {
  // def runs inside the open bracket and takes both its operands, which leaves "[ ]". The second
  // object ends inside two open brackets. After Close and Open, the marks and numbers it left are
  // gone from the operand stack, but kept still resolves to 5.
  Ref<TSLCharFile> broken = OpenWith("broken.slaf", "[ /kept 5 def ] { [ 1 2");
  TSLDeserializer decoder;
  decoder.Open(*broken);
  EXPECT_EQ(ObjectText(decoder.DecodeObject().get()), "[ ]");
  EXPECT_EQ(ErrorOf([&] { decoder.DecodeObject(); }), "Syntax error: unexpected end of input");
  decoder.Close();
  Ref<TSLCharFile> next = OpenWith("next.slaf", "[ kept ]");
  decoder.Open(*next);
  EXPECT_EQ(ObjectText(decoder.DecodeObject().get()), "[ 5 ]");
  EXPECT_EQ(decoder.Interpreter().Context().OperandStack().GetCount(), 0);
  EXPECT_EQ(decoder.DecodeObject().get(), nullptr);
  decoder.Close();
}

TEST_F(Files, DecodingFromASectionOfAPackage) {
  const std::string package = "[ 1 ]\r\n%@FILE:img.h86\r\n< /FileType 'H86' >\r\nnot script: #\r\n";
  Ref<TSLCharFile> file = OpenWith("img.ipk", package);
  TSLFileIndexer indexer;
  indexer.IndexFile(*file);
  // Decoding starts at the file's current position, so the Seek comes before the decoder reads.
  // Only one object is asked for, and the text after it, which is no script, does no harm.
  file->Seek(indexer.PositionOf("img.h86"));
  TSLDeserializer decoder;
  decoder.Open(*file);
  EXPECT_EQ(ObjectText(decoder.DecodeObject().get()), "< /FileType 'H86' >");
  decoder.Close();
}

TEST_F(Files, RunScriptAndEndScript) {
  // endscript ends the whole sub.sl although it runs inside exec, so neither 9 nor 3 is pushed.
  // The main script goes on with 4 until its own endscript, which skips 5.
  WriteFile("sub.sl", "2 { endscript 9 } exec 3");
  const std::string main = "1 '" + (ProgramDir() / "sub.sl").string() + "' runscript 4 endscript 5";
  auto interpreter = MakeRef<TSLInterpreter>();
  // The two procedures are added by hand, since a new interpreter's dictionary doesn't bring them.
  TSLDictionary& system = interpreter->Context().CurrentDictionary();
  system.AddObjectWithName(MakeRef<TSLRunScriptProcedure>().get(), "runscript");
  system.AddObjectWithName(MakeRef<TSLEndScriptProcedure>().get(), "endscript");
  RunEveryObject(*interpreter, MakeRef<TSLLookaheadStringStream>(main).get());
  TSLStack& operands = interpreter->Context().OperandStack();
  std::string stack;
  for (int i = 0; i < operands.GetCount(); ++i) stack += ObjectText(operands.ObjectAtIndex(i)) + " ";
  EXPECT_EQ(stack, "1 2 4 ");

  interpreter = MakeRef<TSLInterpreter>();
  interpreter->Context().CurrentDictionary().AddObjectWithName(MakeRef<TSLRunScriptProcedure>().get(), "runscript");
  EXPECT_EQ(ErrorOf([&] { RunEveryObject(*interpreter, MakeRef<TSLLookaheadStringStream>("'nofile' runscript").get()); }),
            "TSLCharFile error: File 'nofile' couldn't be opened");
}

// slrun prints the operand stack in its own format.
struct SlrunResult {
  int status;
  std::string output;
};

// Runs slrun on the script and collects its standard output; error output is not captured. Bytes
// are appended by count, so a zero byte in the output doesn't cut it short. A child that didn't
// exit normally gives status -1.
SlrunResult Slrun(const std::string& script) {
  WriteFile("run.sl", script);
  std::string command = (dalu::test::BinDir() / "slrun").string() + " " + (ProgramDir() / "run.sl").string();
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
  int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(Slrun, PrintsTheStackFromTheBottom) {
  // Dictionary entries come out in name order, not as written; the record factory shows only its
  // class name, true shows its value -1, and the executable name at the end prints without a
  // slash.
  SlrunResult run = Slrun(
      "-5 2.5 'it@'s@n@@' /lit @ [ 1 [ ] ] { 2 x } < /b 2 /a 'x' > ( [ [ 'T' 'f' ] ] [ ] ) true "
      "'a' cvn cvx");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "-5\n2.5\n'it@'s@n@@'\n/lit\n@\n[ 1 [ ] ]\n{ 2 x }\n< /a 'x' /b 2 >\n-TSLRecordFactory-\n-1\na\n");
}

TEST(Slrun, WritesEveryCharacterOfAString) {
  // The length is passed because a plain C string would end at the zero byte: 7 characters in, 8
  // out with the newline.
  SlrunResult run = Slrun(std::string("'a\0b\tc'", 7));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, std::string("'a\0b\tc'\n", 8));
}

TEST(Slrun, WithoutAFileItShowsItsUsage) {
  std::string command = (dalu::test::BinDir() / "slrun").string() + " 2>/dev/null";
  int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
}

TEST(Slrun, AnErrorPrintsTheStackAndTheMessage) {
  // The operands pushed before the error are still printed, and 3 is never reached. In the second
  // script the mark of the open procedure shows up among them.
  SlrunResult run = Slrun("1 2 nosuch 3");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "1\n2\nerror: TSLContext.ResolveName: object with name 'nosuch' not found\n");
  run = Slrun("{ 1");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "-TSLProcedureMark-\n1\nerror: Syntax error: unexpected end of input\n");
}

}  // namespace
}  // namespace dalu::script
