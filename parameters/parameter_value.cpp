/*
 * Serves a parameter's current value either from a controller, through the device services, or
 * from plain memory. The online getters go through ReadOnce, which calls Refresh until one read
 * has succeeded, and Refresh fills the field that fits the node type. The online setters change
 * that same field first and then write it out. The file variant touches no device and answers the
 * description's default for numbers without a device value.
 */
#include "parameters/parameter_value.h"

#include "parameters/device_services.h"

namespace dalu::parameters {
namespace {

uint16_t Low16(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }

// The characters of a text field, with the 0 byte that ends a shorter text,
// padded to whole words and cut to the field.
std::string TextFieldBytes(const std::string& text) {
  constexpr size_t kFieldBytes = 2 * TParameterOnlineValue::kTextWords;
  std::string bytes = text.substr(0, kFieldBytes);
  // A text below 16 bytes gets one 0 byte, and another if the length is then odd: "AB" and "ABC"
  // both become 4 bytes. A text of 16 bytes fills the field without an end byte.
  if (bytes.size() < kFieldBytes) bytes.push_back('\0');
  if (bytes.size() % 2 != 0) bytes.push_back('\0');
  return bytes;
}

}  // namespace

uint16_t TParameterOnlineValue::GetWord() {
  ReadOnce();
  return word_;
}

int16_t TParameterOnlineValue::GetSigned() {
  ReadOnce();
  return signed_;
}

uint16_t TParameterOnlineValue::GetBits() {
  ReadOnce();
  return bits_;
}

std::string TParameterOnlineValue::GetText() {
  ReadOnce();
  return text_;
}

void TParameterOnlineValue::ReadOnce() {
  if (!read_) Refresh();
}

void TParameterOnlineValue::Refresh() {
  const bool device = description_.HasDeviceValue();
  switch (description_.NodeType()) {
    case ntWord:
    case ntPlainWord:
      word_ = device ? Low16(services_.ReadValue(ReadAddress())) : description_.DefaultValue();
      break;
    // A status has no fallback to the default: it is read from the controller even without a
    // device value.
    case ntStatus:
      word_ = Low16(services_.ReadValue(ReadAddress()));
      break;
    case ntSigned:
      signed_ = static_cast<int16_t>(device ? Low16(services_.ReadValue(ReadAddress()))
                                            : description_.DefaultValue());
      break;
    case ntBitSet:
      bits_ = device ? Low16(services_.ReadValue(ReadAddress())) : description_.DefaultValue();
      break;
    case ntText:
      text_ = ReadText(description_.PrimaryAddress());
      break;
    default:
      break;
  }
  // Set only after the read, so an exception above leaves the next getter to try again.
  read_ = true;
}

bool TParameterOnlineValue::UserProgramRuns() {
  // Bit 0 of the status word is clear while the program runs.
  return (services_.ReadValue(TDeviceServices::kStatusWordAddress) & 1) == 0;
}

// While the user program runs, a stored-twice value that nobody may write is
// read where the program keeps its working copy.
uint32_t TParameterOnlineValue::ReadAddress() {
  const bool readOnlyTwin = description_.IsStoredTwice() && (description_.Flags() & kAnyWrite) == 0;
  if (readOnlyTwin && UserProgramRuns()) return description_.SecondaryAddress();
  return description_.PrimaryAddress();
}

std::string TParameterOnlineValue::ReadText(uint32_t address) {
  std::string text;
  for (int word = 0; word < kTextWords; ++word) {
    // A word holds two characters, low byte first, and the next word lies 2 addresses on: 0x4241
    // gives "AB". A 0 or 0xFF byte ends the text early.
    const uint16_t value = Low16(services_.ReadValue(address + 2 * word));
    for (const uint8_t byte :
         {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)}) {
      if (byte == 0 || byte == 0xFF) return text;
      text.push_back(static_cast<char>(byte));
    }
  }
  return text;
}

template <typename Field, typename Value>
void TParameterOnlineValue::SetAndWrite(Field& field, Value value) {
  Field old = field;
  // The field must change before the write, because WriteAt takes the value from it.
  field = value;
  try {
    WriteToController();
  } catch (...) {
    field = old;
    throw;
  }
}

void TParameterOnlineValue::SetWord(uint16_t value) { SetAndWrite(word_, value); }
void TParameterOnlineValue::SetSigned(int16_t value) { SetAndWrite(signed_, value); }
void TParameterOnlineValue::SetBits(uint16_t value) { SetAndWrite(bits_, value); }

void TParameterOnlineValue::SetText(const std::string& value) {
  SetAndWrite(text_, value.substr(0, 2 * kTextWords));
}

void TParameterOnlineValue::WriteToController() {
  if (!description_.HasDeviceValue()) return;
  switch (description_.NodeType()) {
    case ntWord:
    case ntPlainWord:
    case ntSigned:
    case ntBitSet:
    case ntText:
      break;
    default:
      return;
  }
  // Decided before the first write, so an exception from the status read leaves both addresses
  // unwritten.
  const bool alsoSecondary =
      services_.StoreFlag() && description_.IsStoredTwice() && UserProgramRuns();
  WriteAt(description_.PrimaryAddress());
  if (alsoSecondary) WriteAt(description_.SecondaryAddress());
}

void TParameterOnlineValue::WriteAt(uint32_t address) {
  switch (description_.NodeType()) {
    case ntWord:
    case ntPlainWord:
      services_.WriteValue(address, word_);
      break;
    case ntSigned:
      // Sign-extended to 32 bits: -2 goes out as 0xFFFFFFFE, and Low16 on reading gives -2 back.
      services_.WriteValue(address, static_cast<uint32_t>(int32_t{signed_}));
      break;
    case ntBitSet:
      services_.WriteValue(address, bits_);
      break;
    case ntText: {
      const std::string bytes = TextFieldBytes(text_);
      for (size_t i = 0; i < bytes.size(); i += 2) {
        // The casts keep a character from 0x80 up from being sign-extended into the other byte
        // where char is signed.
        const uint32_t word =
            static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
        services_.WriteValue(address + static_cast<uint32_t>(i), word);
      }
      break;
    }
    default:
      break;
  }
}

uint16_t TParameterFileValue::GetWord() {
  return description_.HasDeviceValue() ? word_ : description_.DefaultValue();
}

int16_t TParameterFileValue::GetSigned() {
  return description_.HasDeviceValue() ? signed_
                                       : static_cast<int16_t>(description_.DefaultValue());
}

uint16_t TParameterFileValue::GetBits() {
  return description_.HasDeviceValue() ? bits_ : description_.DefaultValue();
}

}  // namespace dalu::parameters
