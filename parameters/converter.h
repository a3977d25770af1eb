#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dalu::parameters {

class TConfigReader;
class TParameterFactory;

// What an import compares: the description files named in the file and
// those of the controller, and the id range of the export.
struct TImportInfo {
  enum Kind { kSameTrees = 0, kOneTreeConverted = 1, kCompound = 2 };

  std::string fileBaseTree;
  std::string fileAppTree;
  bool applicationPart = false;
  uint16_t idMask = 0;
  uint16_t fileIdValue = 0;
  std::string deviceBaseTree;
  std::string deviceAppTree;
  uint16_t deviceIdValue = 0;

  int CompareTrees() const;
};

// Carries the values of a configuration from one description to another:
// it names the pairs of descriptions it accepts, handles the ids that the
// target lacks, and writes at the end what the source does not supply.
class TConverter {
public:
  virtual ~TConverter() = default;

  virtual std::string ClassName() const = 0;
  virtual bool CanConvert(const std::string& from, const std::string& to, uint16_t idMask,
                          uint16_t fileIdValue);
  virtual void PrepareConvert(const TImportInfo& info, TParameterFactory& target);
  // Handles an id that the target lacks; reads its value line or raises.
  virtual void ConvertToken(uint16_t id, TConfigReader& file, TParameterFactory& target);
  virtual void FinalizeConvert(TParameterFactory& target);
  // Back to idle, with nothing kept from an earlier import.
  virtual void Reset();

  uint16_t IdMask() const { return idMask_; }
  uint16_t IdValue() const { return idValue_; }
  bool Handles(uint16_t id) const { return (id & idMask_) == idValue_; }
  bool Lossfree() const { return lossfree_; }
  bool DropsAppPart() const { return dropsAppPart_; }
  bool Prepared() const { return state_ == State::Prepared; }

protected:
  TConverter(uint16_t idMask, uint16_t idValue, bool lossfree, bool dropsAppPart)
      : idMask_(idMask), idValue_(idValue), lossfree_(lossfree), dropsAppPart_(dropsAppPart) {}

  [[noreturn]] static void Abort(uint16_t id);

  uint16_t idMask_;
  uint16_t idValue_;
  bool lossfree_;
  bool dropsAppPart_;

private:
  enum class State { Idle, Prepared };
  State state_ = State::Idle;
};

// A converter of the drive parameters 0x8000-0x9FFF that knows which of the
// four drives take part in an import.
class TDriveConverter : public TConverter {
public:
  static constexpr int kDrives = 4;

  void PrepareConvert(const TImportInfo& info, TParameterFactory& target) override;
  void Reset() override;
  bool DriveTakesPart(int drive) const;

protected:
  explicit TDriveConverter(bool lossfree, uint16_t idMask = 0xE000, uint16_t idValue = 0x8000)
      : TConverter(idMask, idValue, lossfree, true) {}

private:
  std::array<bool, kDrives> takesPart_{};
};

// Same descriptions: nothing to convert.
class TLossfreeConverter : public TConverter {
public:
  TLossfreeConverter() : TConverter(0xFFFF, 0xFFFF, true, false) {}
  std::string ClassName() const override { return "TLossfreeConverter"; }
  bool CanConvert(const std::string&, const std::string&, uint16_t, uint16_t) override {
    return true;
  }
  void ConvertToken(uint16_t id, TConfigReader& file, TParameterFactory& target) override;
};

// Drops the application part of a file that the controller cannot take.
class TIgnoreAppConverter : public TConverter {
public:
  TIgnoreAppConverter() : TConverter(0xE000, 0xE000, false, true) {}
  std::string ClassName() const override { return "TIgnoreAppConverter"; }
  bool CanConvert(const std::string&, const std::string&, uint16_t, uint16_t) override {
    return true;
  }
  void ConvertToken(uint16_t id, TConfigReader& file, TParameterFactory& target) override;
};

// A base-tree converter and an application-tree converter in one.
class TComboundConverter : public TConverter {
public:
  TComboundConverter() : TConverter(0, 0, false, true) {}
  std::string ClassName() const override { return "TComboundConverter"; }
  void SetConverters(TConverter* base, TConverter* app);
  bool CanConvert(const std::string& from, const std::string& to, uint16_t idMask,
                  uint16_t fileIdValue) override;
  void PrepareConvert(const TImportInfo& info, TParameterFactory& target) override;
  void ConvertToken(uint16_t id, TConfigReader& file, TParameterFactory& target) override;
  void FinalizeConvert(TParameterFactory& target) override;
  void Reset() override;

  TConverter* BaseTreeConverter() const { return base_; }
  TConverter* AppTreeConverter() const { return app_; }

private:
  void RequireParts() const;

  TConverter* base_ = nullptr;
  TConverter* app_ = nullptr;
};

// The registered converters, in their fixed order, and the built-ins.
class TConverterFactory {
public:
  // Empty but for the built-ins; ConverterUnitInit registers the rest.
  TConverterFactory();
  ~TConverterFactory();
  TConverterFactory(const TConverterFactory&) = delete;
  TConverterFactory& operator=(const TConverterFactory&) = delete;

  void Register(std::unique_ptr<TConverter> converter);
  // A converter that other converters use, owned here but not registered.
  TConverter& Keep(std::unique_ptr<TConverter> converter);

  TConverter* FindConverter(const std::string& from, const std::string& to, uint16_t idMask,
                            uint16_t fileIdValue);
  // Nil: the file is not compatible with the controller.
  TConverter* ChooseConverter(const TImportInfo& info);

  const std::vector<std::unique_ptr<TConverter>>& Registered() const { return registered_; }
  TLossfreeConverter& Lossfree() { return lossfree_; }
  TIgnoreAppConverter& IgnoreApp() { return ignoreApp_; }
  TComboundConverter& Compound() { return compound_; }

private:
  std::vector<std::unique_ptr<TConverter>> registered_;
  std::vector<std::unique_ptr<TConverter>> kept_;
  TComboundConverter compound_;
  TLossfreeConverter lossfree_;
  TIgnoreAppConverter ignoreApp_;
};

// The program's one converter factory, with every converter registered
// (made on first use).
TConverterFactory& ConverterFactory();

// Registers the 25 model and release converters in their fixed order.
void ConverterUnitInit(TConverterFactory& factory);

}  // namespace dalu::parameters
