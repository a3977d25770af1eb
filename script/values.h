#pragma once

#include <cstdint>
#include <string>

#include "script/sl_object.h"

namespace dalu::script {

// Texts of strings and names hold at most this many characters.
inline constexpr std::size_t kMaxTextLength = 255;
std::string CutText(std::string text);

// The one nil object, written @ in script text. It lives as long as the program.
class TSLNil : public TSLObject {
public:
  static TSLNil* Instance();
  static constexpr const char* kClassName = "TSLNil";
  const char* ClassName() const override { return kClassName; }
  void EncodeWithCoder(TSLCoder& coder) const override;

private:
  TSLNil() = default;
};

class TSLNumber : public TSLObject {
public:
  static constexpr const char* kClassName = "TSLNumber";
  static constexpr std::uint16_t kKind = kNumberKind;
  using KindClass = TSLNumber;
  TSLNumber() { AddKind(kKind | kFlatKind); }
  std::int16_t NestingDelta() const final { return 0; }
  virtual std::int32_t GetLongint() const = 0;
  virtual void SetLongint(std::int32_t value) = 0;
  virtual double GetDouble() const = 0;
  virtual void SetDouble(double value) = 0;
  virtual std::string GetString() const = 0;
  virtual void SetString(const std::string& text) = 0;
  virtual bool GetBoolean() const = 0;
  virtual void SetBoolean(bool value) = 0;
};

// Boolean true is -1, false 0.
class TSLLongint final : public TSLNumber {
public:
  static constexpr std::uint16_t kKind = kLongintKind;
  using KindClass = TSLLongint;
  explicit TSLLongint(std::int32_t value = 0) : value_(value) { AddKind(kKind); }
  static TSLLongint* CreateWithLongint(std::int32_t value);  // autoreleased
  static constexpr const char* kClassName = "TSLLongint";
  const char* ClassName() const override { return kClassName; }

  std::int32_t Value() const { return value_; }
  std::int32_t GetLongint() const override { return value_; }
  void SetLongint(std::int32_t value) override { value_ = value; }
  double GetDouble() const override { return value_; }
  // Rounds halves to the even neighbour; a value beyond 32 bits raises EConvertError.
  void SetDouble(double value) override;
  std::string GetString() const override { return std::to_string(value_); }
  void SetString(const std::string& text) override;
  bool GetBoolean() const override { return value_ != 0; }
  void SetBoolean(bool value) override { value_ = value ? -1 : 0; }

  void EncodeWithCoder(TSLCoder& coder) const override;
  Ref<TSLObject> NewCopy() const override;
  bool IsEqual(const TSLObject& other) const override;

private:
  std::int32_t value_;
};

// Boolean true is 1.0, false 0.0.
class TSLDouble final : public TSLNumber {
public:
  static constexpr std::uint16_t kKind = kDoubleKind;
  using KindClass = TSLDouble;
  explicit TSLDouble(double value = 0) : value_(value) { AddKind(kKind); }
  static TSLDouble* CreateWithDouble(double value);  // autoreleased
  static constexpr const char* kClassName = "TSLDouble";
  const char* ClassName() const override { return kClassName; }

  double Value() const { return value_; }
  // Truncates toward zero; a value beyond 32 bits raises EConvertError.
  std::int32_t GetLongint() const override;
  void SetLongint(std::int32_t value) override { SetDouble(value); }
  double GetDouble() const override { return value_; }
  void SetDouble(double value) override { value_ = value; }
  std::string GetString() const override;
  void SetString(const std::string& text) override;
  bool GetBoolean() const override { return value_ != 0.0; }
  void SetBoolean(bool value) override { value_ = value ? 1.0 : 0.0; }

  void EncodeWithCoder(TSLCoder& coder) const override;
  Ref<TSLObject> NewCopy() const override;
  bool IsEqual(const TSLObject& other) const override;

private:
  double value_;
};

class TSLString final : public TSLObject {
public:
  static constexpr std::uint16_t kKind = kStringKind;
  using KindClass = TSLString;
  explicit TSLString(std::string text = {}) : text_(CutText(std::move(text))) { AddKind(kKind | kFlatKind); }
  static TSLString* CreateWithString(const std::string& text);  // autoreleased
  static constexpr const char* kClassName = "TSLString";
  const char* ClassName() const override { return kClassName; }

  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = CutText(std::move(text)); }
  std::int16_t NestingDelta() const override { return 0; }

  void EncodeWithCoder(TSLCoder& coder) const override;
  Ref<TSLObject> NewCopy() const override;
  bool IsEqual(const TSLObject& other) const override;

private:
  std::string text_;
};

// A literal name (/abc) or an executable one (abc), run by name execution.
class TSLName final : public TSLObject {
public:
  static constexpr std::uint16_t kKind = kNameKind;
  using KindClass = TSLName;
  explicit TSLName(std::string text = {}, bool executable = false);
  // A literal name with count 1 (not autoreleased); the caller fills it in.
  static TSLName* Create() { return new TSLName; }
  static TSLName* CreateWithString(const std::string& text);  // autoreleased, literal
  static constexpr const char* kClassName = "TSLName";
  const char* ClassName() const override { return kClassName; }

  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  // The text in upper case, for dictionary look-ups.
  const std::string& Key() const { return key_; }
  bool IsDotted() const { return dotted_; }
  std::int16_t NestingDelta() const override { return 0; }

  bool HasExecuteAction() const override { return true; }
  void OnExecute(TSLInterpreter& interpreter) override { ExecuteName(interpreter); }
  // Resolves the name: an executable object it stands for runs next, a
  // procedure runs once, any other object is pushed itself (not a copy).
  void ExecuteName(TSLInterpreter& interpreter);

  void EncodeWithCoder(TSLCoder& coder) const override;
  Ref<TSLObject> NewCopy() const override;
  // Texts compared with case; the executable flags are not compared.
  bool IsEqual(const TSLObject& other) const override;

private:
  friend class TSLContext;

  std::string text_;
  std::string key_;
  bool dotted_ = false;
  // What the name last resolved to, in which context and lookup generation.
  mutable const TSLObject* resolvedIn_ = nullptr;
  mutable std::uint64_t resolvedGeneration_ = 0;
  mutable TSLObject* resolved_ = nullptr;
};

// True for a TSLArray whose procedure flag is set.
bool IsProcedureArray(const TSLObject* object);

}  // namespace dalu::script
