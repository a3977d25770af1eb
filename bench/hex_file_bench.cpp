// Reading and writing a 1 MiB Intel-hex image with THexReader and THexWriter,
// timed against objcopy and srec_cat on the same files in the same run. Each
// figure is the best of several runs; the ratios are ours divided by theirs
// (below 1 is faster).

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "devicelink/hex_reader.h"
#include "devicelink/hex_writer.h"

namespace {

namespace fs = std::filesystem;
using dalu::devicelink::hexEndOfFile;
using dalu::devicelink::hexOk;
using dalu::devicelink::THexReader;
using dalu::devicelink::THexWriter;

constexpr std::size_t kImageSize = 1024 * 1024;
constexpr std::uint32_t kImageBase = 0x80000;
constexpr int kRuns = 11;

// The callable has no result to report, so those used here end the program themselves when
// something fails.
double BestSeconds(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

// Runs a tool with its arguments (no shell) and fails the benchmark when it fails.
void RunTool(const std::vector<std::string>& arguments) {
  // The pointers refer to the caller's strings, which stay alive until the tool has ended; execvp
  // needs the null pointer as the end of the list.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit leaves the stdio buffers and exit handlers inherited
    // from the parent alone, and 127 makes the parent report the tool as failed.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A tool killed by a signal has no exit status and counts as failed too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", arguments[0].c_str());
    std::exit(1);
  }
}

// Places each byte by its address, so the order of records does not matter: 0x80010 goes to index
// 0x10. The file may hold only addresses from 0x80000 to 0x17FFFF. Bytes that it leaves out stay 0
// and show up when the caller compares images.
std::vector<std::uint8_t> ReadImage(const fs::path& hexFile) {
  std::vector<std::uint8_t> image(kImageSize);
  THexReader reader;
  if (reader.Open(hexFile.string(), 1) != hexOk) std::exit(1);
  std::int32_t address = 0;
  std::int32_t value = 0;
  std::uint16_t code = hexOk;
  // Any code but hexOk ends the loop, and only hexEndOfFile means that the file was read
  // completely.
  while ((code = reader.Read(address, value)) == hexOk)
    image[static_cast<std::uint32_t>(address) - kImageBase] = static_cast<std::uint8_t>(value);
  if (code != hexEndOfFile) {
    std::fprintf(stderr, "reader answered %u\n", code);
    std::exit(1);
  }
  return image;
}

void WriteImage(const fs::path& hexFile, const std::vector<std::uint8_t>& image) {
  THexWriter writer;
  if (writer.Open(hexFile.string(), 1) != hexOk) std::exit(1);
  for (std::size_t i = 0; i < image.size(); ++i)
    writer.Write(static_cast<std::int32_t>(kImageBase + i), image[i]);
  if (writer.Close() != hexOk) std::exit(1);
}

void Report(const char* what, double ours, double objcopy, double srecCat) {
  std::printf("%-6s THexReader/Writer %7.1f ms  objcopy %7.1f ms  srec_cat %7.1f ms  "
              "ratio to objcopy %.2f  to srec_cat %.2f\n",
              what, ours * 1e3, objcopy * 1e3, srecCat * 1e3, ours / objcopy, ours / srecCat);
}

}  // namespace

int main() {
  // The process id keeps the directories of simultaneous runs apart.
  const fs::path dir = fs::temp_directory_path() / ("bench_hex_file." + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string binary = (dir / "image.bin").string();
  const std::string hex = (dir / "image.hex").string();
  const std::string out = (dir / "out").string();

  std::vector<std::uint8_t> image(kImageSize);
  std::mt19937 random(1);
  for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(random());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before srec_cat opens it.
  std::ofstream(binary, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  const std::string base = std::to_string(kImageBase);
  // The input is made by srec_cat rather than THexWriter, so the comparison below tests the reader
  // against a file from another program.
  RunTool({"srec_cat", binary, "-binary", "-offset", base, "-o", hex, "-intel"});
  if (ReadImage(hex) != image) {
    std::fprintf(stderr, "THexReader read srec_cat's file differently\n");
    return 1;
  }

  // Our time covers parsing into memory, including the allocation of the image; the tools' times
  // also include starting a process and writing the output file.
  const double readOurs = BestSeconds([&] { ReadImage(hex); });
  const double readObjcopy =
      BestSeconds([&] { RunTool({"objcopy", "-I", "ihex", "-O", "binary", hex, out}); });
  const double readSrecCat =
      BestSeconds([&] { RunTool({"srec_cat", hex, "-intel", "-o", out, "-binary"}); });
  Report("read", readOurs, readObjcopy, readSrecCat);

  const double writeOurs = BestSeconds([&] { WriteImage(out, image); });
  // Must come before the tools are timed, because they write to the same path and would replace
  // THexWriter's file.
  if (ReadImage(out) != image) {
    std::fprintf(stderr, "THexWriter's file reads back differently\n");
    return 1;
  }
  // objcopy numbers a raw binary from 0, so the addresses are shifted to the base that THexWriter
  // uses.
  const double writeObjcopy = BestSeconds([&] {
    RunTool({"objcopy", "-I", "binary", "-O", "ihex", "--change-addresses", base, binary, out});
  });
  const double writeSrecCat = BestSeconds(
      [&] { RunTool({"srec_cat", binary, "-binary", "-offset", base, "-o", out, "-intel"}); });
  Report("write", writeOurs, writeObjcopy, writeSrecCat);

  // No ratio affects the exit code; only a failed step or a differing image ends the program with
  // 1.
  fs::remove_all(dir);
  return 0;
}
