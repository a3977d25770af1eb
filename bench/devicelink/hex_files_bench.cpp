// Reading and writing a 1 MiB Intel-hex image with THexReader and
// THexWriter, beside objcopy and srec_cat doing the same conversions on the
// same files in the same run. Each figure is the best of several runs; the
// target is to be no slower than objcopy.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "devicelink/hex_reader.h"
#include "devicelink/hex_writer.h"

namespace {

using namespace dalu::devicelink;
namespace fs = std::filesystem;

constexpr std::size_t kImageBytes = 1 << 20;
constexpr std::int32_t kBase = 0x80000;
constexpr int kRuns = 15;

// Keeps the fastest run, the one least disturbed by other load on the machine. One failed run ends
// the whole program, so a returned figure stands for kRuns successes.
double BestSeconds(const std::function<bool()>& run) {
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!run()) {
      std::fprintf(stderr, "run failed\n");
      std::exit(1);
    }
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Goes through the shell, which is needed for the redirection; its start is therefore part of a
// tool's time. Only an exit status of 0 counts as success.
bool Tool(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool WriteHex(const std::vector<std::uint8_t>& image, const fs::path& path) {
  THexWriter writer;
  if (writer.Open(path.string(), 1) != hexOk) return false;
  // The image takes up the addresses 0x80000 to 0x17FFFF, one Write for each byte.
  for (std::size_t i = 0; i < image.size(); ++i)
    writer.Write(kBase + static_cast<std::int32_t>(i), image[i]);
  return writer.Close() == hexOk;
}

// Values are appended in the order the reader delivers them and their addresses are not used, so
// the binary starts at the first data byte without a gap for the base. This suits files whose
// records ascend without holes, as WriteHex hands them over.
bool ReadHexToBinary(const fs::path& hex, const fs::path& binary, std::size_t expected) {
  THexReader reader;
  if (reader.Open(hex.string(), 1) != hexOk) return false;
  std::vector<char> bytes;
  bytes.reserve(expected);
  std::int32_t address = 0;
  std::int32_t value = 0;
  while (reader.Read(address, value) == hexOk) bytes.push_back(static_cast<char>(value));
  // After a complete read the reader's Close answers hexEndOfFile, not hexOk as the writer's does;
  // the size check also catches a file that ended early.
  if (reader.Close() != hexEndOfFile || bytes.size() != expected) return false;
  std::ofstream out(binary, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void Print(const char* what, double ours, double objcopy, double srecCat) {
  std::printf(
      "%-6s THexReader/THexWriter %7.1f ms   objcopy %7.1f ms   srec_cat %7.1f ms   ratio to "
      "objcopy %.2f   "
      "to srec_cat %.2f\n",
      what, ours * 1e3, objcopy * 1e3, srecCat * 1e3, ours / objcopy, ours / srecCat);
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("bench_hex_files_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::vector<std::uint8_t> image(kImageBytes);
  // The fixed seed gives the same image in every run of the benchmark, so figures can be compared
  // between runs.
  std::mt19937 random(9);
  for (std::uint8_t& byte : image) byte = static_cast<std::uint8_t>(random());
  {
    std::ofstream out(dir / "image.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
  }
  const std::string d = dir.string() + "/";

  // Has to run before the read timings: all three readers take ours.hex as their input.
  const double writeOurs = BestSeconds([&] { return WriteHex(image, dir / "ours.hex"); });
  const double writeObjcopy = BestSeconds(
      [&] { return Tool("objcopy -I binary -O ihex " + d + "image.bin " + d + "objcopy.hex"); });
  const double writeSrecCat = BestSeconds([&] {
    // Asks for 32 data bytes in each output record.
    return Tool("srec_cat " + d + "image.bin -binary -o " + d + "srec.hex -intel -obs=32");
  });

  const double readOurs =
      BestSeconds([&] { return ReadHexToBinary(dir / "ours.hex", dir / "ours.bin", kImageBytes); });
  const double readObjcopy = BestSeconds(
      [&] { return Tool("objcopy -I ihex -O binary " + d + "ours.hex " + d + "objcopy.bin"); });
  const double readSrecCat = BestSeconds([&] {
    // Moves the data down to address 0; otherwise srec_cat's binary would start with 512 KiB of
    // fill. objcopy needs no such shift, as its binary output begins at the lowest address used.
    return Tool("srec_cat " + d + "ours.hex -intel -offset -0x80000 -o " + d + "srec.bin -binary");
  });

  // Both binaries come from ours.hex, so the first comparison checks our writer and reader
  // together, and the second checks our writer through an independent reader.
  const bool same = Tool("cmp " + d + "ours.bin " + d + "image.bin") &&
                    Tool("cmp " + d + "objcopy.bin " + d + "image.bin");
  std::printf("1 MiB image, best of %d runs (external tools include their process start)\n", kRuns);
  Print("write", writeOurs, writeObjcopy, writeSrecCat);
  Print("read", readOurs, readObjcopy, readSrecCat);
  std::printf("read back equal: %s\n", same ? "yes" : "NO");
  fs::remove_all(dir);
  // The target looks at objcopy alone; the srec_cat times are for information. Being slower only
  // changes the printed verdict, while the exit code depends on the data being equal.
  const bool met = writeOurs <= writeObjcopy && readOurs <= readObjcopy && same;
  std::printf("target (not slower than objcopy): %s\n", met ? "met" : "NOT MET");
  return same ? 0 : 1;
}
