#pragma once

#include <cstdint>
#include <string>

#include "parameters/parameter_const.h"

namespace dalu::parameters {

class TDeviceServices;

// Where the current value of a parameter lives. The caller uses the pair
// that fits the node type: word for 16, 64 and 272, signed for 17, bits for
// 48, text for 32.
class TParameterValue {
public:
  virtual ~TParameterValue() = default;

  virtual uint16_t GetWord() = 0;
  virtual int16_t GetSigned() = 0;
  virtual uint16_t GetBits() = 0;
  virtual std::string GetText() = 0;
  virtual void SetWord(uint16_t value) = 0;
  virtual void SetSigned(int16_t value) = 0;
  virtual void SetBits(uint16_t value) = 0;
  virtual void SetText(const std::string& value) = 0;
  virtual void Refresh() = 0;
};

// A value in the controller: read once on first use, written at once.
class TParameterOnlineValue : public TParameterValue {
public:
  TParameterOnlineValue(TDeviceServices& services, const TParameterConst& description)
      : services_(services), description_(description) {}

  uint16_t GetWord() override;
  int16_t GetSigned() override;
  uint16_t GetBits() override;
  std::string GetText() override;
  void SetWord(uint16_t value) override;
  void SetSigned(int16_t value) override;
  void SetBits(uint16_t value) override;
  void SetText(const std::string& value) override;
  void Refresh() override;

  // A text field of the controller holds this many words; longer texts are cut.
  static constexpr int kTextWords = 8;

private:
  void ReadOnce();
  uint32_t ReadAddress();
  std::string ReadText(uint32_t address);
  void WriteToController();
  void WriteAt(uint32_t address);
  bool UserProgramRuns();

  // Keeps the old value when the write to the controller fails.
  template <typename Field, typename Value>
  void SetAndWrite(Field& field, Value value);

  TDeviceServices& services_;
  const TParameterConst& description_;
  uint16_t word_ = 0;
  int16_t signed_ = 0;
  std::string text_;
  uint16_t bits_ = 0;
  bool read_ = false;
};

// A value held in memory (an offline configuration).
class TParameterFileValue : public TParameterValue {
public:
  explicit TParameterFileValue(const TParameterConst& description) : description_(description) {}

  uint16_t GetWord() override;
  int16_t GetSigned() override;
  uint16_t GetBits() override;
  std::string GetText() override { return text_; }
  void SetWord(uint16_t value) override { word_ = value; }
  void SetSigned(int16_t value) override { signed_ = value; }
  void SetBits(uint16_t value) override { bits_ = value; }
  void SetText(const std::string& value) override { text_ = value; }
  void Refresh() override {}

private:
  const TParameterConst& description_;
  uint16_t word_ = 0;
  int16_t signed_ = 0;
  std::string text_;
  uint16_t bits_ = 0;
};

}  // namespace dalu::parameters
