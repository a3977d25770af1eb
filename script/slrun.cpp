// slrun FILE: runs every top-level object of a script file in turn on a
// fresh context with the built-ins, then prints the operand stack from the
// bottom to the top, one entry a line. On an error it prints the stack as it
// stands and a line "error: " with the message, and exits with 1.
#include <cstdio>
#include <exception>
#include <string>

#include "script/char_file.h"
#include "script/object_text.h"
#include "script/run_script.h"

using namespace dalu::script;

namespace {

// Writes every byte of the line, NUL characters of strings included.
void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

void PrintStack(TSLStack& operands) {
  for (int i = 0; i < operands.GetCount(); ++i) PrintLine(ObjectText(operands.ObjectAtIndex(i)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: slrun FILE\n");
    return 2;
  }
  InitScriptRuntime();
  auto interpreter = MakeRef<TSLInterpreter>();
  int status = 0;
  try {
    auto file = MakeRef<TSLCharFile>();
    file->SetFileName(argv[1]);
    file->Open();
    RunEveryObject(*interpreter, MakeRef<TSLLookaheadFileStream>(file.get()).get());
    PrintStack(interpreter->Context().OperandStack());
  } catch (const std::exception& e) {
    PrintStack(interpreter->Context().OperandStack());
    PrintLine(std::string("error: ") + e.what());
    status = 1;
  }
  std::fflush(stdout);
  return status;
}
