#pragma once

#include <cstdint>
#include <string>

namespace dalu::parameters {

// Node types of a parameter: what kind of value it holds.
inline constexpr uint16_t ntWord = 16;       // unsigned word; a folder of it is a selection
inline constexpr uint16_t ntSigned = 17;     // signed word, written sign-extended
inline constexpr uint16_t ntText = 32;       // text of up to 16 characters
inline constexpr uint16_t ntBitSet = 48;     // bit set; a folder of it holds its bits
inline constexpr uint16_t ntPlainWord = 64;  // unsigned word, never a selection
inline constexpr uint16_t ntStatus = 272;    // read-only status word

// Flag word bits.
inline constexpr uint16_t kUserRead = 0x0001;
inline constexpr uint16_t kUserWrite = 0x0002;
inline constexpr uint16_t kServiceRead = 0x0004;
inline constexpr uint16_t kServiceWrite = 0x0008;
inline constexpr uint16_t kDeveloperRead = 0x0010;
inline constexpr uint16_t kDeveloperWrite = 0x0020;
inline constexpr uint16_t kAnyWrite = kUserWrite | kServiceWrite | kDeveloperWrite;
inline constexpr uint16_t kFolder = 0x0040;
inline constexpr uint16_t kDeviceValue = 0x0100;
inline constexpr uint16_t kSaveable = 0x0200;
inline constexpr uint16_t kStoredTwice = 0x0400;

// The texts that a login compares with the typed password: those of the
// user, the service and the developer level.
inline constexpr uint16_t kPasswordIds[] = {0xC043, 0xC044, 0xC045};

// The selector number (bits 13-15) of a flag word.
inline constexpr int SelectorNumberOf(uint16_t flags) { return flags >> 13; }

// What the description file says about one parameter.
class TParameterConst {
public:
  virtual ~TParameterConst() = default;

  virtual uint16_t Id() const = 0;
  virtual const std::string& Name() const = 0;
  virtual uint32_t PrimaryAddress() const = 0;
  virtual uint32_t SecondaryAddress() const = 0;
  virtual uint16_t NodeType() const = 0;
  virtual uint16_t UnitId() const = 0;
  virtual uint16_t Flags() const = 0;
  virtual uint16_t SetMask() const = 0;
  virtual uint16_t ClearMask() const = 0;
  virtual uint16_t MinValue() const = 0;
  virtual uint16_t MaxValue() const = 0;
  virtual uint16_t DefaultValue() const = 0;
  // List index of the next parameter in the same folder; -1 for the last.
  virtual int NextIndex() const = 0;

  bool IsLast() const { return NextIndex() == -1; }
  bool IsFolder() const { return (Flags() & kFolder) != 0; }
  bool HasDeviceValue() const { return (Flags() & kDeviceValue) != 0; }
  bool IsSaveable() const { return (Flags() & kSaveable) != 0; }
  bool IsStoredTwice() const { return (Flags() & kStoredTwice) != 0; }
};

// The fields of one #PARAMETER record of a description file.
struct TParameterRecord {
  uint16_t id = 0;
  std::string name;
  uint16_t addressA = 0;
  uint16_t addressB = 0;
  uint16_t nodeType = 0;
  uint16_t unitId = 0;
  uint16_t flags = 0;
  uint16_t setMask = 0;
  uint16_t clearMask = 0;
  uint16_t minValue = 0;
  uint16_t maxValue = 0;
  uint16_t defaultValue = 0;
  int nextIndex = -1;
};

// A description read from a description file. The default word doubles as
// the high address word.
class TParameterFileConst : public TParameterConst {
public:
  explicit TParameterFileConst(TParameterRecord record) : record_(std::move(record)) {}

  uint16_t Id() const override { return record_.id; }
  const std::string& Name() const override { return record_.name; }
  uint32_t PrimaryAddress() const override;
  uint32_t SecondaryAddress() const override;
  uint16_t NodeType() const override { return record_.nodeType; }
  uint16_t UnitId() const override { return record_.unitId; }
  uint16_t Flags() const override { return record_.flags; }
  uint16_t SetMask() const override { return record_.setMask; }
  uint16_t ClearMask() const override { return record_.clearMask; }
  uint16_t MinValue() const override { return record_.minValue; }
  uint16_t MaxValue() const override { return record_.maxValue; }
  uint16_t DefaultValue() const override { return record_.defaultValue; }
  int NextIndex() const override { return record_.nextIndex; }

  // The reader continues the top level of an earlier file through this.
  void SetNextIndex(int nextIndex) { record_.nextIndex = nextIndex; }

private:
  TParameterRecord record_;
};

}  // namespace dalu::parameters
