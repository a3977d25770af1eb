/*
 * Moves curves and tables between their objects and the controller's curve section, and writes the
 * same layout to a hex file. A section starts with a header block, followed by one block per item,
 * an end mark block and the items' data. Reading goes through ReadHeader first, which stores the
 * entry number and sizes the item, and then ReadData, which relies on both. For writing,
 * EntryFields, NameWords and DataWords build the words for both targets, and the functions that
 * send them advance the caller's address, so the order of calls fixes the layout.
 */
#include "curves/curve_section.h"

#include <algorithm>
#include <array>
#include <vector>

#include "curves/curve_time.h"
#include "curves/curve_writer.h"
#include "curves/drive_types.h"
#include "curves/table_version.h"
#include "devicelink/hex_writer.h"
#include "parameters/device_services.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"

namespace dalu::curves {

namespace {

using parameters::TDeviceServices;
using Words = std::vector<std::uint16_t>;

constexpr int kNameWords = 11;
constexpr int kNameLength = 2 * kNameWords;
constexpr int kHeaderBlockWords = 16;
constexpr int kHeaderKeys = 7;
// Byte offsets inside a table image: the input table follows the header
// block; the column headers follow the sixteen input words.
constexpr std::uint16_t kInputTableOffset = 32;
constexpr std::uint16_t kColumnHeadersOffset = 64;

// Keeps the two's complement bits of a negative value: -1 becomes 0xFFFF, which Signed turns back
// into -1.
std::uint16_t Low16(std::int32_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

std::int32_t Signed(std::uint16_t word) { return static_cast<std::int16_t>(word); }

std::uint16_t ReadWord(TDeviceServices& services, std::uint32_t address) {
  return static_cast<std::uint16_t>(services.ReadValue(address) & 0xFFFF);
}

// The 16 words of entry k.
std::array<std::uint16_t, 16> ReadEntryWords(TDeviceServices& services, std::uint32_t section, int k) {
  // Word 0 is the data's byte offset from the section start, word 1 the number of data words,
  // words 2 and 3 a curve's increment, word 4 the type and words 5 to 15 the name.
  std::array<std::uint16_t, 16> words{};
  const std::uint32_t entry = section + kEntryBytes * k;
  for (int i = 0; i < 16; ++i) words[i] = ReadWord(services, entry + 2 * i);
  return words;
}

// Each word holds two characters, the first in the high byte: 0x4142 is "AB". Trailing blanks are
// padding and are dropped; a name of nothing but blanks becomes empty, since npos + 1 is 0.
std::string NameOf(const std::array<std::uint16_t, 16>& entry) {
  std::string name;
  for (int i = 5; i < 16; ++i) {
    name += static_cast<char>(entry[i] >> 8);
    name += static_cast<char>(entry[i] & 0xFF);
  }
  return name.erase(name.find_last_not_of(' ') + 1);
}

// Pads with blanks and stops after 22 characters, so the result has exactly eleven words. "X"
// starts with 0x5820.
Words NameWords(const std::string& name) {
  Words words;
  const auto at = [&](std::size_t i) { return i < name.size() ? static_cast<unsigned char>(name[i]) : ' '; };
  for (std::size_t i = 0; i < kNameLength; i += 2) words.push_back(static_cast<std::uint16_t>(at(i) << 8 | at(i + 1)));
  return words;
}

// Columns with port 0 are left out of the written image. Its column count, headers and cells must
// all go by this list, or a reader would assign cells to the wrong column.
std::vector<int> AssignedColumns(const TMulti& table) {
  std::vector<int> columns;
  for (int col = 0; col < table.ColumnCount(); ++col) {
    if (table.Headers().GetPort(col) != 0) columns.push_back(col);
  }
  return columns;
}

// Entry words 1 to 4. A table takes the version the drive writes.
Words EntryFields(TCurveType& item, int tableFormat, bool image) {
  if (auto* table = dynamic_cast<TMulti*>(&item)) {
    table->SetVersion(WrittenTableVersion(table->Version(), tableFormat));
    // A table has no increment, and the two zeros keep IsSameCurve from ever matching its entry to
    // a curve. The type word is 16 plus the low four bits of the version: version 2 gives 18.
    return {static_cast<std::uint16_t>(table->GetImageSize()), 0, 0,
            static_cast<std::uint16_t>(16 + (table->Version() & 0xF))};
  }
  const auto& curve = static_cast<const TCurve&>(item);
  const TIncrement increment = TimeToIncrement(curve.GetCount(), curve.Time());
  // The motor type occupies the high byte and the flags the low bits, so adding them does not mix
  // the two. The image file goes without the flags.
  const int type = curve.GetMotorType() + (image ? 0 : curve.HeaderFlags());
  return {static_cast<std::uint16_t>(curve.GetCount()), increment.Integer, increment.Fraction,
          static_cast<std::uint16_t>(type)};
}

// The data words of an item. The image file repeats each column header in
// the three words the controller download leaves 0. A table is padded to
// the size its entry gives, so that the next item's data lie where its
// entry points.
Words DataWords(const TCurveType& item, bool image) {
  Words words;
  if (const auto* table = dynamic_cast<const TMulti*>(&item)) {
    const std::vector<int> columns = AssignedColumns(*table);
    // The key count, a 0 and seven key and value pairs make 2 + 14 = 16 words, or 32 bytes, which
    // is where kInputTableOffset points. Another key would move both offsets.
    words = {kHeaderKeys, 0, 1, kInputTableOffset, 2, kColumnHeadersOffset, 3,
             static_cast<std::uint16_t>(columns.size()), 4, static_cast<std::uint16_t>(table->StateCount()), 5,
             static_cast<std::uint16_t>(table->InputCount()), 6, static_cast<std::uint16_t>(table->InputMask()), 7,
             static_cast<std::uint16_t>(table->TriggerMask())};
    // The input table is written at full length whatever the input count, because the column
    // headers have a fixed offset.
    for (int i = 0; i < TMulti::InputEntries; ++i) words.push_back(Low16(table->GetInput(i)));
    for (int col : columns) {
      const auto packed = static_cast<std::uint16_t>(table->Headers().Get(col).PackedWord());
      const std::uint16_t repeat = image ? packed : 0;
      words.insert(words.end(), {packed, repeat, repeat, repeat});
    }
    for (int state = 0; state < table->StateCount(); ++state) {
      for (int col : columns) {
        const TMultiCell cell = table->GetCell(col, state);
        words.insert(words.end(), {Low16(cell.Command), Low16(cell.Value1), Low16(cell.Value2), Low16(cell.Value3)});
      }
    }
    // The maximum makes this a padding step only; words already built are not cut off.
    words.resize(std::max<std::size_t>(words.size(), table->GetImageSize()), 0);
    return words;
  }
  const auto& curve = static_cast<const TCurve&>(item);
  for (int i = 0; i < curve.GetCount(); ++i) words.push_back(Low16(curve.GetPoint(i)));
  return words;
}

// The end mark fills a whole block like an entry, and CountEntries recognises it by its first
// word.
Words EndMarkWords() {
  Words words(16, 0);
  words[0] = kEndMark;
  return words;
}

// Addresses count bytes, so each word moves on by 2. The caller's address ends behind the last
// word, ready for the next call.
void WriteFlashWords(TDeviceServices& services, std::uint32_t& address, const Words& words) {
  for (std::uint16_t word : words) {
    services.WriteFlashValue(address, word);
    address += 2;
  }
}

void WriteImageWords(devicelink::THexWriter& writer, std::uint32_t& address, const Words& words) {
  for (std::uint16_t word : words) TCurveLoader::WriteImageWord(writer, address, word);
}

[[noreturn]] void InvalidCurve() { throw ECurveMissing("Invalid curve."); }

// Before anything is allocated or read: the entry's data lie behind the
// entries and the end mark and end inside the section.
void CheckEntryBounds(const std::array<std::uint16_t, 16>& entry, int entryCount) {
  // The two extra blocks are the section header and the end mark: with 3 entries, data may start
  // at 5 * kEntryBytes at the earliest. Widening to 32 bits keeps offset + 2 * words from
  // wrapping.
  const std::int32_t offset = entry[0];
  const std::int32_t words = entry[1];
  if (offset < kEntryBytes * (entryCount + 2) || offset + 2 * words > CurveSectionSize) InvalidCurve();
}

int CurveType(std::uint16_t typeWord, const TDriveFacts& drive) {
  const int type = NormalizeMotorType(typeWord & 0xFF00);
  const bool known = drive.VoiceCoil ? type == MotorVoiceCoil
                                     : (type == MotorStepper || type == MotorMagnet || type == MotorCorvak);
  if (!known) throw rtl::Exception("Unknown drive type");
  return type;
}

void ReadCurveData(TDeviceServices& services, TCurve& curve, std::uint32_t section,
                   const std::function<bool()>& askConvert) {
  const int k = curve.EntryNumber();
  // The section may have changed since ReadHeader ran, so the entry is compared again before its
  // data are taken for this curve.
  if (!TCurveLoader::IsSameCurve(services, curve, section, k)) {
    throw ECurveMissing("Curve not found on the controller.");
  }
  const std::uint32_t data = section + ReadWord(services, section + kEntryBytes * k);
  // ReadHeader has already appended one zero point per data word; here they are only overwritten.
  for (int i = 0; i < curve.GetCount(); ++i) curve.SetPoint(i, Signed(ReadWord(services, data + 2 * i)));
  if (curve.GetCount() > curve.MaxPointCount()) {
    if (!askConvert || !askConvert()) InvalidCurve();
    curve.Resample();
  }
  curve.SetValid(true);
}

// Reads a table image word by word; every key value and size is checked
// against the words the entry holds before the table grows.
class TTableReader {
public:
  TTableReader(TDeviceServices& services, std::uint32_t address, std::int32_t words)
      : services_(services), address_(address), left_(words) {}

  std::int32_t Next() {
    // The check comes before the read, so no word beyond the entry's count is fetched.
    if (left_-- <= 0) InvalidCurve();
    const std::int32_t value = Signed(ReadWord(services_, address_));
    address_ += 2;
    return value;
  }
  // Checks without consuming anything. The count is 64 bits wide because 4 * columns * states can
  // exceed 32 bits' signed range when both are near 32767.
  void Need(std::int64_t words) const {
    if (words > left_) InvalidCurve();
  }

private:
  TDeviceServices& services_;
  std::uint32_t address_;
  std::int32_t left_;
};

void ReadTableData(TDeviceServices& services, TMulti& table, std::uint32_t section) {
  const auto entry = ReadEntryWords(services, section, table.EntryNumber());
  TTableReader image(services, section + entry[0], entry[1]);
  const std::int32_t keys = image.Next();
  // The second word is written as 0 and carries nothing to read.
  image.Next();
  // A negative key count is treated as none, as the loop below does too.
  image.Need(2 * std::int64_t{std::max(keys, 0)});
  std::int32_t columns = 0;
  std::int32_t states = 0;
  for (std::int32_t i = 0; i < keys; ++i) {
    const std::int32_t key = image.Next();
    const std::int32_t value = image.Next();
    switch (key) {
      case 3: columns = value; break;
      case 4: states = value; break;
      case 5: table.SetInputCount(value); break;
      case 6: table.SetInputMask(value); break;
      case 7: table.SetTriggerMask(value); break;
      default: break;
    }
  }
  if (columns > 0 && states > 0) {
    // Inputs, four words per column header and four per cell: 2 columns and 4 states need 16 + 8 +
    // 32 = 56 words. This must precede SetColumnCount and SetStateCount, so that a corrupt size is
    // refused before the table grows.
    image.Need(TMulti::InputEntries + 4 * std::int64_t{columns} + 4 * std::int64_t{columns} * states);
  }
  for (int i = 0; i < TMulti::InputEntries; ++i) table.SetInput(i, image.Next());
  if (columns > 0 && states > 0) {
    table.SetColumnCount(columns);
    table.SetStateCount(states);
    for (int col = 0; col < columns; ++col) {
      // Unpacks the same header word as ReadTableHeaders in the parser; the three words after it
      // are read only to move on to the next header.
      const std::int32_t word = image.Next();
      table.Headers().SetKind(col, 1);
      table.Headers().SetPort(col, (word & 0xF00) >> 8);
      table.Headers().SetDriveType(col, (word & 0xFF) << 8);
      for (int skip = 0; skip < 3; ++skip) image.Next();
    }
    for (int state = 0; state < states; ++state) {
      for (int col = 0; col < columns; ++col) {
        TMultiCell cell;
        cell.Command = static_cast<std::int16_t>(image.Next());
        cell.Value1 = image.Next();
        cell.Value2 = image.Next();
        cell.Value3 = image.Next();
        table.SetCell(col, state, cell);
      }
    }
  } else {
    // An image without columns or states still gives a usable table: one column with port 0, and
    // four states.
    table.SetColumnCount(1);
    table.SetStateCount(4);
    table.Headers().SetKind(0, 1);
    table.Headers().SetPort(0, 0);
    table.Headers().SetDriveType(0, MotorCorvak);
  }
  table.SetValid(true);
}

}  // namespace

TDriveFacts ReadDriveFacts(TDeviceServices& services) {
  TDriveFacts facts;
  // Without a factory the facts keep their defaults; a missing parameter 24 likewise leaves the
  // table format alone.
  parameters::TParameterFactory* factory = services.Factory();
  if (factory == nullptr) return facts;
  if (parameters::TParameter* format = factory->FindParameter(24)) facts.TableFormat = format->GetWord();
  facts.VoiceCoil = factory->FindParameter(0xC070) != nullptr;
  return facts;
}

// Answers -1 when the two section marks are not there and -2 when no end mark turns up below
// limit. Block 0 is the section header, so entries are numbered from 1: an end mark in block 3
// means 2 entries.
std::int16_t TCurveLoader::CountEntries(Services& services, std::uint32_t section, std::int32_t limit) {
  if (ReadWord(services, section) != kSectionMark || ReadWord(services, section + 2) != kSectionMark2) return -1;
  std::int16_t count = 0;
  std::int32_t p = 0;
  for (;;) {
    p += kEntryBytes;
    // The limit is tested first, so nothing at or beyond it is read as an entry.
    if (p >= limit || ReadWord(services, section + p) == kEndMark) break;
    ++count;
  }
  return p >= limit ? -2 : count;
}

// Byte 8 of an entry is its word 4, the type.
std::uint16_t TCurveLoader::ReadEntryType(Services& services, std::uint32_t section, int k) {
  return ReadWord(services, section + kEntryBytes * k + 8);
}

// The class of item decides how the entry is interpreted, so the caller must pass one that suits
// the entry's type word. The bounds are checked before the item is touched, and it stays invalid
// until ReadData has filled it.
void TCurveLoader::ReadHeader(Services& services, TCurveType& item, std::uint32_t section, int k, int entryCount,
                              const TDriveFacts& drive) {
  const auto entry = ReadEntryWords(services, section, k);
  CheckEntryBounds(entry, entryCount);
  item.SetChanged(false);
  if (auto* table = dynamic_cast<TMulti*>(&item)) {
    table->SetValid(false);
    table->SetEntryNumber(k);
    const std::optional<int> version = FlashTableVersion(entry[4] & 0xF, drive.TableFormat);
    if (!version) throw rtl::Exception("Unknown version number.");
    table->SetVersion(*version);
    table->SetName(NameOf(entry));
    return;
  }
  auto& curve = static_cast<TCurve&>(item);
  // Two points is the minimum that the text parser demands as well.
  if (entry[1] < 2) InvalidCurve();
  curve.SetValid(false);
  curve.SetEntryNumber(k);
  curve.SetTime(IncrementToTime(entry[1], {entry[2], entry[3]}));
  curve.SetHeaderFlags(entry[4] & 0xF);
  curve.SetMotorType(CurveType(entry[4], drive));
  curve.SetName(NameOf(entry));
  // The section stores no wizard data, so a curve read from it counts as Manual; IsSameCurve
  // requires that value.
  curve.SetWizardType("Manual");
  curve.ClearPoints();
  // The zeros only set the point count, which IsSameCurve and ReadCurveData go by.
  for (int i = 0; i < entry[1]; ++i) curve.AppendPoint(0);
}

void TCurveLoader::ReadData(Services& services, TCurveType& item, std::uint32_t section,
                            const std::function<bool()>& askConvert) {
  if (auto* table = dynamic_cast<TMulti*>(&item)) return ReadTableData(services, *table, section);
  ReadCurveData(services, static_cast<TCurve&>(item), section, askConvert);
}

bool TCurveLoader::IsSameCurve(Services& services, const TCurve& curve, std::uint32_t section, int k) {
  const auto entry = ReadEntryWords(services, section, k);
  // An increment of 0 has no play time, so such an entry is turned away before IncrementToTime is
  // called.
  if (entry[1] != curve.GetCount() || (entry[2] == 0 && entry[3] == 0)) return false;
  // Comparing the times exactly works because ReadHeader computed the curve's time from the same
  // words with the same function. A curve whose time was changed since no longer matches.
  return IncrementToTime(entry[1], {entry[2], entry[3]}) == curve.Time() &&
         NormalizeMotorType(entry[4] & 0xFF00) == curve.GetMotorType() && NameOf(entry) == curve.GetName() &&
         curve.WizardType() == "Manual";
}

void TCurveLoader::WriteSectionHeader(Services& services, std::uint32_t section) {
  // The 14 zero words fill the block behind the marks, and the marks go in last. Until both are
  // written CountEntries answers -1, so a header broken off halfway is not taken for a section.
  std::uint32_t address = section + 4;
  WriteFlashWords(services, address, Words(14, 0));
  services.WriteFlashValue(section, kSectionMark);
  services.WriteFlashValue(section + 2, kSectionMark2);
}

// Writes 1 + 4 + 11 = 16 words. dataOffset counts bytes from the section start and must fit in 16
// bits. A table's version may change here, as EntryFields sets the one to be written.
void TCurveLoader::WriteEntry(Services& services, TCurveType& item, std::uint32_t& address, std::int32_t dataOffset,
                              int tableFormat) {
  Words words{static_cast<std::uint16_t>(dataOffset)};
  const Words fields = EntryFields(item, tableFormat, false);
  words.insert(words.end(), fields.begin(), fields.end());
  WriteFlashWords(services, address, words);
  WriteName(services, address, item.GetName());
  // WriteName takes the address by value, so its words are added here. WriteImageName advances the
  // address itself, and WriteImageEntry has no such step.
  address += 2 * kNameWords;
}

void TCurveLoader::WriteName(Services& services, std::uint32_t address, const std::string& name) {
  WriteFlashWords(services, address, NameWords(name));
}

void TCurveLoader::WriteData(Services& services, const TCurveType& item, std::uint32_t& address) {
  WriteFlashWords(services, address, DataWords(item, false));
}

void TCurveLoader::WriteEndMark(Services& services, std::uint32_t& address) {
  WriteFlashWords(services, address, EndMarkWords());
}

// The address is a copy here, so the caller has to step past the header block before writing
// entries.
void TCurveLoader::WriteImageSectionHeader(devicelink::THexWriter& writer, std::uint32_t section) {
  Words words{kSectionMark, kSectionMark2};
  words.resize(16, 0);
  WriteImageWords(writer, section, words);
}

void TCurveLoader::WriteImageEntry(devicelink::THexWriter& writer, TCurveType& item, std::uint32_t& address,
                                   std::int32_t dataOffset, int tableFormat) {
  Words words{static_cast<std::uint16_t>(dataOffset)};
  const Words fields = EntryFields(item, tableFormat, true);
  words.insert(words.end(), fields.begin(), fields.end());
  WriteImageWords(writer, address, words);
  WriteImageName(writer, address, item.GetName());
}

void TCurveLoader::WriteImageName(devicelink::THexWriter& writer, std::uint32_t& address, const std::string& name) {
  WriteImageWords(writer, address, NameWords(name));
}

void TCurveLoader::WriteImageData(devicelink::THexWriter& writer, const TCurveType& item, std::uint32_t& address) {
  WriteImageWords(writer, address, DataWords(item, true));
}

void TCurveLoader::WriteImageEndMark(devicelink::THexWriter& writer, std::uint32_t& address) {
  WriteImageWords(writer, address, EndMarkWords());
}

// The low byte goes first: 0x1234 at address 100 puts 0x34 at 100 and 0x12 at 101.
void TCurveLoader::WriteImageWord(devicelink::THexWriter& writer, std::uint32_t& address, std::uint16_t word) {
  writer.Write(static_cast<std::int32_t>(address), word & 0xFF);
  writer.Write(static_cast<std::int32_t>(address + 1), word >> 8);
  address += 2;
}

}  // namespace dalu::curves
