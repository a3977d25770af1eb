#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dalu::sim {

// How one answer of the target goes wrong on purpose.
enum class Fault {
  None,
  Silence,    // no answer at all
  WrongByte,  // another byte in place of the right one
  Late,       // the right byte, after a delay
};

struct AnswerFault {
  Fault kind = Fault::None;
  std::uint8_t wrongByte = 0x55;
  int lateMs = 0;
};

struct BootstrapConfig {
  std::uint8_t identification = 0xC5;  // answer to the NUL byte
  std::size_t preloaderSize = 32;
  std::size_t loaderSize = 256;
  AnswerFault identificationFault;
  AnswerFault loaderFault;   // the loader's ready byte ($0E)
  int faultyLine = 0;        // the program line (from 1) whose answer is faulted; 0 for none
  AnswerFault lineFault;     // WrongByte here is a refused line
  std::uint8_t refusal = 0x15;  // answer to a line that fails its syntax or checksum
};

// One byte the target sends back, `delayMs` after the byte that caused it.
struct Reply {
  std::uint8_t byte = 0;
  int delayMs = 0;
};

enum class Stage { AwaitNull, Preloader, Loader, Lines };

// The controller in its serial boot-strap mode, byte by byte and free of any
// transport: the NUL byte is answered with the identification byte, then a
// pre-loader and a loader of the configured sizes are taken, the loader
// answers $0E, and from then on Intel-hex lines ended by CR are checked,
// stored in a memory image and answered with CR.
class BootstrapTarget {
public:
  explicit BootstrapTarget(BootstrapConfig config) : config_(config) {}

  std::optional<Reply> Receive(std::uint8_t byte);

  Stage CurrentStage() const { return stage_; }
  const std::vector<std::uint8_t>& Preloader() const { return preloader_; }
  const std::vector<std::uint8_t>& Loader() const { return loader_; }
  // The memory image: address to byte, from the accepted data records.
  const std::map<std::uint32_t, std::uint8_t>& Image() const { return image_; }
  const std::vector<std::string>& AcceptedLines() const { return accepted_; }
  int RefusedLines() const { return refused_; }

private:
  std::optional<Reply> Answer(std::uint8_t right, const AnswerFault& fault) const;
  std::optional<Reply> EndOfLine();
  bool StoreRecord(const std::string& line);

  BootstrapConfig config_;
  Stage stage_ = Stage::AwaitNull;
  std::vector<std::uint8_t> preloader_;
  std::vector<std::uint8_t> loader_;
  std::string line_;
  int lineNumber_ = 0;
  std::uint32_t base_ = 0;
  std::map<std::uint32_t, std::uint8_t> image_;
  std::vector<std::string> accepted_;
  int refused_ = 0;
};

// One Intel-hex record line (without line end), for tests that write files.
std::string HexRecord(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data);

}  // namespace dalu::sim
