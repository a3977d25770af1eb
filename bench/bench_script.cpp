// Measures the script interpreter on loops of arithmetic, dictionary
// look-ups and array building against the same programs run by Ghostscript
// in the same run, and prints the ratio of the times.
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_environment.h"
#include "script/interpreter.h"
#include "script/object_text.h"
#include "script/run_script.h"

using namespace dalu::script;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRepeats = 3;

struct Program {
  const char* name;
  std::string text;  // valid in both languages; leaves one integer
  std::string expected;
};

// Runs the text in this process: the seconds taken, and the top of the stack.
double RunHere(const std::string& text, std::string& top) {
  auto start = Clock::now();
  auto interpreter = MakeRef<TSLInterpreter>();
  RunEveryObject(*interpreter, MakeRef<TSLLookaheadStringStream>(text).get());
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  top = ObjectText(interpreter->Context().OperandStack().Top());
  TSLAutoreleasePool::Current().Drain();
  return seconds;
}

// Where the programs for Ghostscript are written.
std::filesystem::path programDir;

// Runs the text with Ghostscript: the seconds taken, and what it printed.
double RunGhostscript(const std::string& text, std::string& output) {
  std::filesystem::path file = programDir / "program.ps";
  std::ofstream(file) << text << "\n";
  std::string command = "gs -q -dNODISPLAY -dBATCH -dNOPAUSE " + file.string();
  auto start = Clock::now();
  FILE* pipe = ::popen(command.c_str(), "r");
  output.clear();
  char buffer[256];
  while (std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
  int status = ::pclose(pipe);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::filesystem::remove(file);
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return seconds;
}

template <class Run>
double Best(Run run) {
  double best = 1e9;
  for (int i = 0; i < kRepeats; ++i) best = std::min(best, run());
  return best;
}

}  // namespace

int main() {
  dalu::bench::BenchEnvironment environment;
  programDir = environment.ProgramDir();
  InitScriptRuntime();
  std::string output;
  if (RunGhostscript("1 =", output) < 0 || output != "1") {
    std::fprintf(stderr, "bench_script: Ghostscript (gs) is not available; install the Debian package ghostscript\n");
    return 1;
  }
  double startup = Best([&] { return RunGhostscript("", output); });

  const std::string n = "1000000";
  const Program programs[] = {
      {"arithmetic", "0 1 1 " + n + " { 3 mul 2 add exch 1 add exch pop } for", n},
      {"dictionary look-ups", "/a 1 def /b 2 def /c 3 def 0 " + n + " { a add b sub c add c sub } repeat", "-" + n},
      {"array building", "0 1 1 " + n + " { [ 1 2 3 4 5 ] 2 get add pop 1 add } for", n},
  };
  std::printf("%-22s %10s %10s %8s\n", "program", "ours [s]", "gs [s]", "ratio");
  bool ok = true;
  for (const Program& program : programs) {
    std::string top;
    double ours = Best([&] { return RunHere(program.text, top); });
    double gs = Best([&] { return RunGhostscript(program.text + " =", output); }) - startup;
    if (top != program.expected || output != program.expected) {
      std::fprintf(stderr, "%s: results differ (ours %s, gs %s, expected %s)\n", program.name, top.c_str(),
                   output.c_str(), program.expected.c_str());
      ok = false;
      continue;
    }
    std::printf("%-22s %10.3f %10.3f %7.2fx\n", program.name, ours, gs, ours / gs);
  }
  std::printf("ratio: our time / Ghostscript's time (Ghostscript's start-up of %.3f s taken off)\n", startup);
  return ok ? 0 : 1;
}
