// Measures the script interpreter on loops of arithmetic, dictionary
// look-ups and array building against the same programs run by Ghostscript
// in the same run, and prints the ratio of the times. Then decodes a program
// image in the script format, as a package installation does, and prints its
// time as a ratio to reading the same image as an Intel-hex file.
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_environment.h"
#include "devicelink/hex_reader.h"
#include "devicelink/hex_writer.h"
#include "devicelink/script_image_readers.h"
#include "script/char_file.h"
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

// --- decoding a program image

using dalu::devicelink::hexEndOfFile;
using dalu::devicelink::hexOk;

constexpr std::size_t kImageBytes = 256 * 1024;
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::size_t kStringBytes = 32;  // bytes a data string, as a hex file's record
constexpr std::int32_t kImageBase = 0x80000;

struct Item {
  std::int32_t address;
  std::int32_t value;
  bool operator==(const Item&) const = default;
};

std::string HexByte(std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[byte >> 4], kDigits[byte & 0xF]};
}

// The image as one script object: blocks of kBlockBytes, each a BlockDataArray
// of strings of kStringBytes bytes, and the block of size 0 that ends it.
std::string ScriptImage(const std::vector<std::uint8_t>& image) {
  std::string text = "< /FileType 'H86' /FileVersion 2 /FileName 'BENCH.H86' /BlockArray [\r\n";
  for (std::size_t block = 0; block < image.size(); block += kBlockBytes) {
    text += "< /BlockOffset " + std::to_string(kImageBase + block) + " /BlockSize " + std::to_string(kBlockBytes) +
            " /BlockDataArray [\r\n";
    for (std::size_t string = block; string < block + kBlockBytes; string += kStringBytes) {
      text += '\'';
      for (std::size_t i = string; i < string + kStringBytes; ++i) text += HexByte(image[i]);
      text += "'\r\n";
    }
    text += "] >\r\n";
  }
  return text + "< /BlockOffset 0 /BlockSize 0 /BlockDataArray [ ] > ] >\r\n";
}

bool WriteHexFile(const std::vector<std::uint8_t>& image, const std::filesystem::path& path) {
  dalu::devicelink::THexWriter writer;
  if (writer.Open(path.string(), 1) != hexOk) return false;
  for (std::size_t i = 0; i < image.size(); ++i) writer.Write(kImageBase + static_cast<std::int32_t>(i), image[i]);
  return writer.Close() == hexOk;
}

// Every Read to the end; false unless the reader ends as a complete image does.
bool ReadAll(dalu::devicelink::TAbstractHexReader& reader, std::vector<Item>& items) {
  items.clear();
  Item item{};
  std::uint16_t code;
  while ((code = reader.Read(item.address, item.value)) == hexOk) items.push_back(item);
  return code == hexEndOfFile;
}

double ReadHexFile(const std::filesystem::path& path, std::vector<Item>& items) {
  auto start = Clock::now();
  dalu::devicelink::THexReader reader;
  bool read = reader.Open(path.string(), 1) == hexOk && ReadAll(reader, items);
  reader.Close();
  return read ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
}

double DecodeScriptImage(const std::filesystem::path& path, std::vector<Item>& items) {
  auto start = Clock::now();
  auto file = MakeRef<TSLCharFile>();
  file->SetFileName(path.string());
  file->Open();
  dalu::devicelink::THexReaderSL reader;
  bool read = reader.Open(*file) == hexOk && ReadAll(reader, items);
  reader.Close();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  TSLAutoreleasePool::Current().Drain();
  return read ? seconds : -1;
}

// Prints the ratio of the two ways of reading the same image; false when
// either fails or they deliver different items.
bool BenchDecode() {
  std::vector<std::uint8_t> image(kImageBytes);
  std::mt19937 random(32);
  for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(random());
  std::filesystem::path hexFile = programDir / "image.h86";
  std::filesystem::path scriptFile = programDir / "image.ipk";
  std::ofstream(scriptFile, std::ios::binary) << ScriptImage(image);
  if (!WriteHexFile(image, hexFile)) {
    std::fprintf(stderr, "bench_script: cannot write %s\n", hexFile.string().c_str());
    return false;
  }
  std::vector<Item> hexItems, scriptItems;
  double hex = Best([&] { return ReadHexFile(hexFile, hexItems); });
  double script = Best([&] { return DecodeScriptImage(scriptFile, scriptItems); });
  if (hex < 0 || script < 0 || hexItems.size() != kImageBytes || scriptItems != hexItems) {
    std::fprintf(stderr, "bench_script: the two readers deliver different images\n");
    return false;
  }
  std::printf("\n%-22s %10s %10s %8s\n", "program image", "SL [s]", "hex [s]", "ratio");
  std::printf("%-22s %10.3f %10.3f %7.2fx\n", "256 KiB decode", script, hex, script / hex);
  std::printf("ratio: THexReaderSL decoding the script-format image / THexReader reading it as an Intel-hex file\n");
  return true;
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
  ok = BenchDecode() && ok;
  return ok ? 0 : 1;
}
