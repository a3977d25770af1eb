/*
 * Turns 16-bit words read from a controller into lines of text, using tables that pair a bit with
 * its wording. The error, warning and I/O views first test whether the firmware is stopped and
 * then answer with a single line; otherwise they combine the controller's state with the lines
 * found. The log view takes a pointer, walks a ring of entries backwards from it and formats each
 * entry. Nothing is cached: every call reads its words one after another, so they are not a
 * snapshot of one instant. ClearErrorLog alone writes.
 */
#include "tools/error_lines.h"

#include <array>
#include <utility>

#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/format.h"
#include "tools/io_status_table.h"

namespace dalu::tools {

namespace {

using BitTexts = std::vector<std::pair<std::uint16_t, const char*>>;

constexpr std::uint32_t kStatusWord = 0xFD80;
constexpr std::uint32_t kStateFlags = 0xFD00;
constexpr std::uint32_t kControllerState = 0xE39A;
constexpr std::uint32_t kEmergencyStop = 0xFD04;
constexpr std::uint32_t kTransitionError = 0xE3E0;
constexpr std::uint32_t kPendingErrors = 0xE356;
constexpr std::uint32_t kAppErrorCode = 0xE3E2;
constexpr std::uint32_t kSystemErrorMask = 0xE344;
constexpr std::uint32_t kPendingWarnings = 0xE358;
constexpr std::uint32_t kWarningMask = 0xE346;
constexpr std::uint32_t kWarningsSinceRun = 0xFD0E;
constexpr std::uint32_t kDrivePresent = 0xE000;
constexpr std::uint32_t kDriveTransitionError = 0xE05E;
constexpr std::uint32_t kDrivePendingErrors = 0xE050;
constexpr std::uint32_t kDriveErrorMask = 0xE04C;
constexpr std::uint32_t kDrivePendingWarnings = 0xE052;
constexpr std::uint32_t kDriveWarningMask = 0xE04E;
constexpr std::uint32_t kDriveWarningsSinceRun = 0xFD10;
// Distance between the same word of two neighbouring drives: the pending errors of the third drive
// are at 0xE050 + 2 * 0xC0 = 0xE1D0.
constexpr std::uint32_t kDriveBlock = 0xC0;
constexpr int kDrives = 4;
constexpr std::uint16_t kRingStart = 0x0700;
// Start of the sixteenth and last entry, 0x0700 + 15 * 16; it must change along with kLogEntries
// and kEntryBytes.
constexpr std::uint16_t kRingLast = 0x07F0;
constexpr std::uint16_t kErrorEntry = 0;
constexpr std::uint16_t kInternalEntry = 0xFFFF;
constexpr std::uint16_t kAppErrorFlag = 0x8000;

// The table's order is the order of the texts in the line. Logged words have their own bit layout:
// low power is 0x02 here but 0x200 in kSystemErrorBits, so the tables cannot stand in for each
// other.
const BitTexts kLogSystemBits = {
    {0x100, "Disable"},
    {0x200, "Init"},
    {0x400, "Run"},
    {0x800, "Error"},
    {0x02, "DCLV Power too low"},
    {0x04, "DCLV Power too high"},
    {0x08, "DCLV Signal too low"},
    {0x10, "DCLV Signal too high"},
    {0x20, "Controller fault (heat sink too hot or short circuit)"},
};
// The drive texts start with a blank because DriveName goes directly before them, as in "Drive A
// following error".
const BitTexts kLogDriveBits = {
    {0x01, " too hot calculated"}, {0x02, " too hot sensor"}, {0x04, " following error"},
    {0x20, " init failed"},        {0x80, " curve error"},    {0x08, " slider missing"},
    {0x40, " type mismatch"},
};
const BitTexts kSystemErrorBits = {
    {0x200, "DCLV power too low"},
    {0x400, "DCLV power too high"},
    {0x800, "DCLV signal too low"},
    {0x1000, "DCLV signal too high"},
    {0x2000, "Controller fault (heat sink too hot or short circuit)"},
};
const BitTexts kDriveErrorBits = {
    {0x01, " too hot calculated"}, {0x02, " too hot sensor"}, {0x04, " following error"},
    {0x80, " curve error"},        {0x08, " slider missing"}, {0x40, " type mismatch"},
    {0x20, " init failed"},
};
const BitTexts kSystemWarningBits = {
    {0x100, "Low free CPU capacity"},
    {0x200, "DCLV power low"},
    {0x400, "DCLV power high"},
    {0x800, "DCLV signal low"},
    {0x1000, "DCLV signal high"},
    {0x2000, "Controller fault (heat sink too hot or short circuit)"},
};
// Not the error layout: 0x40 means "init not done" here and "type mismatch" in kDriveErrorBits.
const BitTexts kDriveWarningBits = {
    {0x01, " hot calculated"}, {0x02, " hot sensor"},      {0x40, " init not done"},
    {0x08, " slider missing"}, {0x04, " following error"},
};

std::string DriveName(int drive) { return std::string("Drive ") + static_cast<char>('A' + drive); }

// One line per bit set in both the word and the mask.
void AddBitLines(std::vector<std::string>& lines, std::uint16_t word, std::uint16_t mask,
                 const BitTexts& texts, const std::string& prefix = "") {
  // With word 0x0600 and mask 0x0200 only the text for 0x0200 is added. A bit that the table does
  // not name gives no line.
  for (const auto& [bit, text] : texts)
    if ((word & bit) != 0 && (mask & bit) != 0) lines.push_back(prefix + text);
}

// The texts of the set bits, each followed by ", ".
std::string BitList(std::uint16_t word, const BitTexts& texts, const std::string& prefix = "") {
  // Applies no mask, and leaves a ", " at the end that LogLine blanks out.
  std::string list;
  for (const auto& [bit, text] : texts)
    if ((word & bit) != 0) list += prefix + text + ", ";
  return list;
}

}  // namespace

std::uint16_t TErrorLines::Read(std::uint32_t address) {
  // Keeps the low 16 bits of the value, which the bit tests and the comparisons with 0xFFFF rely
  // on.
  return static_cast<std::uint16_t>(services_.ReadValue(address));
}

bool TErrorLines::FirmwareStopped() { return (Read(kStatusWord) & 0x0001) != 0; }

// The first description with a matching code wins. Callers take an empty result as unknown and
// print the bare code, which also covers having no factory.
std::string TErrorLines::AppErrorText(std::uint16_t code) const {
  const parameters::TParameterFactory* factory = services_.Factory();
  if (factory == nullptr) return {};
  for (const parameters::TAppError& error : factory->AppErrors())
    if (error.code == code) return error.text;
  return {};
}

std::vector<std::uint16_t> TErrorLines::LogEntryAddresses(std::uint16_t pointer) {
  std::vector<std::uint16_t> addresses;
  if (pointer < kRingStart || pointer > kRingLast || (pointer - kRingStart) % kEntryBytes != 0)
    return addresses;
  constexpr int kRingBytes = kLogEntries * kEntryBytes;
  for (int k = 0; k < kLogEntries; ++k) {
    // Steps back one entry per round and wraps at the ring's start. From pointer 0x0720 the
    // addresses are 0x0720, 0x0710, 0x0700, then 0x07F0: there (32 - 48) % 256 is -16 in C++, and
    // adding 256 makes it 240.
    const int offset = ((pointer - kRingStart - kEntryBytes * k) % kRingBytes + kRingBytes) % kRingBytes;
    addresses.push_back(static_cast<std::uint16_t>(kRingStart + offset));
  }
  return addresses;
}

// A log line, or empty when every word read from the entry is zero.
std::string TErrorLines::LogLine(std::uint16_t entry) {
  const std::uint32_t base = 0x200000 + entry;
  const std::uint16_t hours = Read(base);
  const std::uint16_t minutesSeconds = Read(base + 2);
  // The kind, in the entry's last word, decides how the four words from offset 4 are read; for a
  // kind other than the two known ones they are not read and the line holds just the time.
  const std::uint16_t kind = Read(base + 14);
  // The second word counts seconds within the hour: 12 hours and 754 seconds give "00012:12:34",
  // and with the five blanks 16 characters.
  std::string line = rtl::Format("%5.5d:", hours) +
                     rtl::Format("%2.2d:%2.2d", minutesSeconds / 60, minutesSeconds % 60) + "     ";
  bool anySet = hours != 0 || minutesSeconds != 0 || kind != 0;
  if (kind == kErrorEntry || kind == kInternalEntry) {
    std::array<std::uint16_t, 4> words{};
    for (std::size_t i = 0; i < words.size(); ++i) {
      words[i] = Read(base + 4 + 2 * static_cast<std::uint32_t>(i));
      anySet = anySet || words[i] != 0;
    }
    if (kind == kErrorEntry) {
      line += BitList(words[0], kLogSystemBits);
      // Two drives share a word, the first in the high byte: words[1] = 0x0402 gives "Drive A
      // following error" and "Drive B too hot sensor".
      const std::array<std::uint16_t, kDrives> drives{static_cast<std::uint16_t>(words[1] >> 8),
                                                      static_cast<std::uint16_t>(words[1] & 0xFF),
                                                      static_cast<std::uint16_t>(words[2] >> 8),
                                                      static_cast<std::uint16_t>(words[2] & 0xFF)};
      for (int drive = 0; drive < kDrives; ++drive) line += BitList(drives[drive], kLogDriveBits, DriveName(drive));
      // The fourth word is an application error code, zero when there is none.
      if (const std::uint16_t code = words[3]; code != 0) {
        const std::string text = AppErrorText(code);
        line += text.empty() ? rtl::Format("Unknown error code (Application error = $%4.4x)  ", code)
                             : text + " (Application error)  ";
      }
    } else if (words[0] == 0xFFFF) {
      line += "Watch Dog  ";
    } else {
      line += rtl::Format("Internal error: TFR = %4.4x, IP = %4.4x, CSP = %4.4x, PSW = %4.4x, ", words[0],
                          words[1], words[2], words[3]);
    }
  }
  // Entries zeroed by ClearErrorLog end here, so a cleared ring yields no lines at all.
  if (!anySet) return {};
  // Turns the comma of a trailing ", " into a blank. The other endings already have a blank there,
  // and the time prefix guarantees that the index exists.
  if (line[line.size() - 2] != ' ') line[line.size() - 2] = ' ';
  return line;
}

std::vector<std::string> TErrorLines::ErrorLog() {
  std::vector<std::string> lines;
  for (const std::uint16_t entry : LogEntryAddresses(Read(kLogPointer))) {
    std::string line = LogLine(entry);
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// The two addresses select the set, transition or pending, while the masks and the application
// code come from the same place for both.
void TErrorLines::AddErrors(std::vector<std::string>& lines, std::uint32_t systemWord,
                            std::uint32_t driveBase) {
  const std::uint16_t system = Read(systemWord);
  // The whole word must equal 0x8000 for the code to be looked up; any other nonzero value goes
  // through the mask and the bit table.
  if (system == kAppErrorFlag) {
    const std::uint16_t code = Read(kAppErrorCode);
    const std::string text = AppErrorText(code);
    std::string line = text.empty() ? rtl::Format("Error code: $%4.4x => Unknown error code", code)
                                    : rtl::Format("Error code: $%4.4x => %s", code, text);
    // Code 0x8001 without a description reads "Error code: $8001 => Unknown error code
    // (Application)".
    if (code >= kAppErrorFlag) line += " (Application)";
    lines.push_back(line);
  } else if (system != 0) {
    AddBitLines(lines, system, Read(kSystemErrorMask), kSystemErrorBits);
  }
  for (int drive = 0; drive < kDrives; ++drive) {
    const std::uint32_t block = kDriveBlock * drive;
    // A drive whose word here is zero is passed over before its error words are read.
    if (Read(kDrivePresent + block) == 0) continue;
    const std::uint16_t errors = Read(driveBase + block);
    if (errors == 0) continue;
    AddBitLines(lines, errors, Read(kDriveErrorMask + block), kDriveErrorBits, DriveName(drive));
  }
}

void TErrorLines::PutControllerState(std::vector<std::string>& lines) {
  // Both inserts go to the front, the blank line first, so the state ends up on top with the blank
  // below it. With an unlisted state value only the blank line is added.
  lines.insert(lines.begin(), "");
  std::string state;
  switch (Read(kControllerState)) {
    case 1: state = "CONTROLLER STATE: WAIT FOR DISABLE"; break;
    case 2: state = "CONTROLLER STATE: DISABLE"; break;
    case 3: state = "CONTROLLER STATE: INIT"; break;
    case 4:
      // The emergency stop word is consulted in state 4 only.
      state = (Read(kEmergencyStop) & 0x0001) != 0 ? "CONTROLLER STATE: RUN (Emergency Stop State)"
                                                   : "CONTROLLER STATE: RUN";
      break;
    case 5: state = "CONTROLLER STATE: ERROR"; break;
    default: return;
  }
  lines.insert(lines.begin(), state);
}

std::vector<std::string> TErrorLines::Errors() {
  const bool stopped = FirmwareStopped();
  const std::uint16_t flags = Read(kStateFlags);
  if (stopped) return {"CONTROLLER STATE: FIRMWARE STOPPED (Errors are not available)"};
  std::vector<std::string> lines;
  if ((flags & 0x8000) != 0) {
    AddErrors(lines, kTransitionError, kDriveTransitionError);
    if (!lines.empty()) {
      lines.insert(lines.begin(), "ERROR THAT CAUSED TRANSITION TO ERROR STATE:");
      lines.emplace_back();
    }
    // Remembers where the pending errors begin. One transition line grows to three with its
    // heading and blank, so "PENDING ERRORS:" goes in at index 3, and only if pending lines
    // followed.
    const std::size_t transitionLines = lines.size();
    AddErrors(lines, kPendingErrors, kDrivePendingErrors);
    if (lines.size() > transitionLines)
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(transitionLines), "PENDING ERRORS:");
  } else {
    AddErrors(lines, kPendingErrors, kDrivePendingErrors);
  }
  // Comes last, because the emptiness test and the index above count on the list holding nothing
  // but errors.
  PutControllerState(lines);
  return lines;
}

void TErrorLines::AddWarnings(std::vector<std::string>& lines, bool sinceRun) {
  const std::uint16_t system = Read(sinceRun ? kWarningsSinceRun : kPendingWarnings);
  // Warnings since the run transition are shown unmasked, hence 0xFFFF; pending ones pass through
  // the controller's mask.
  AddBitLines(lines, system, sinceRun ? 0xFFFF : Read(kWarningMask), kSystemWarningBits);
  for (int drive = 0; drive < kDrives; ++drive) {
    const std::uint32_t block = kDriveBlock * drive;
    if (Read(kDrivePresent + block) == 0) continue;
    const std::uint16_t warnings =
        Read(sinceRun ? kDriveWarningsSinceRun + 2 * drive : kDrivePendingWarnings + block);
    if (warnings == 0) continue;
    const std::uint16_t mask = sinceRun ? 0xFFFF : Read(kDriveWarningMask + block);
    AddBitLines(lines, warnings, mask, kDriveWarningBits, DriveName(drive));
  }
}

std::vector<std::string> TErrorLines::Warnings() {
  if (FirmwareStopped()) return {"CONTROLLER STATE: FIRMWARE STOPPED (Warnings are not available)"};
  std::vector<std::string> lines;
  PutControllerState(lines);
  // Unlike in Errors, these headings appear even when no warning follows them.
  lines.insert(lines.end(), {"PENDING WARNINGS:", ""});
  AddWarnings(lines, false);
  lines.insert(lines.end(), {"", "WARNINGS OCCURRED SINCE LAST TRANSITION TO RUN STATE",
                             "(Only valid from release 1.3.10):", ""});
  AddWarnings(lines, true);
  return lines;
}

std::vector<std::string> TErrorLines::IoStatus() {
  if (FirmwareStopped()) return {"CONTROLLER STATE: FIRMWARE STOPPED (IO Status is not available)."};
  std::vector<std::string> lines;
  PutControllerState(lines);
  TServicesIoSource source(services_);
  for (std::string& line : IoStatusTable(source)) lines.push_back(std::move(line));
  return lines;
}

void TErrorLines::ClearErrorLog() {
  // The pointer goes first, then 16 * 16 / 2 = 128 words, two bytes apart, up to 0x2007FE. A write
  // that throws midway leaves the later words with their old contents, which ErrorLog would still
  // list.
  services_.WriteValue(kLogPointer, kRingStart);
  for (int word = 0; word < kLogEntries * kEntryBytes / 2; ++word)
    services_.WriteValue(kLogRing + 2 * static_cast<std::uint32_t>(word), 0);
}

}  // namespace dalu::tools
