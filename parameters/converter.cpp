/*
 * Chooses the converter for an import and takes it through its life cycle. CompareTrees classifies
 * the import, ChooseConverter turns that into one converter, and the caller then runs
 * PrepareConvert, ConvertToken for ids the target lacks, and FinalizeConvert. An idle/prepared
 * state guards this order, and Reset returns to idle after a failure. The compound converter
 * passes each step on to a base and an application converter. The factory owns the converters it
 * returns, so callers must not delete them.
 */
#include "parameters/converter.h"

#include "parameters/configuration_file.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

namespace dalu::parameters {

int TImportInfo::CompareTrees() const {
  // A nonzero mask marks an export of one classification, so only the tree it belongs to counts.
  // With mask 0 a difference in either tree is enough for kCompound.
  if (idMask != 0) {
    if (applicationPart) return fileAppTree != deviceAppTree ? kOneTreeConverted : kSameTrees;
    return fileBaseTree != deviceBaseTree ? kOneTreeConverted : kSameTrees;
  }
  return fileBaseTree != deviceBaseTree || fileAppTree != deviceAppTree ? kCompound : kSameTrees;
}

bool TConverter::CanConvert(const std::string&, const std::string&, uint16_t, uint16_t) {
  return false;
}

void TConverter::PrepareConvert(const TImportInfo&, TParameterFactory&) {
  if (state_ != State::Idle) {
    // Going back to idle before raising lets the next PrepareConvert succeed.
    state_ = State::Idle;
    throw rtl::Exception(ClassName() + ".PrepareConvert: wrong converter state");
  }
  state_ = State::Prepared;
}

void TConverter::ConvertToken(uint16_t, TConfigReader&, TParameterFactory&) {}

void TConverter::FinalizeConvert(TParameterFactory&) {
  if (state_ != State::Prepared) {
    state_ = State::Idle;
    throw rtl::Exception(ClassName() + ".FinalizeConvert: wrong converter state");
  }
  state_ = State::Idle;
}

void TConverter::Reset() { state_ = State::Idle; }

void TConverter::Abort(uint16_t id) {
  throw rtl::Exception(rtl::Format("Illegal token: %x. Conversion aborted", id));
}

void TDriveConverter::PrepareConvert(const TImportInfo& info, TParameterFactory& target) {
  TConverter::PrepareConvert(info, target);
  for (int drive = 0; drive < kDrives; ++drive) {
    // The drive number starts at bit 10, so drive 2 gives 0x8800. With one tree converted and mask
    // 0xFC00, drive 2 takes part only if deviceIdValue is 0x8800; in a compound import it takes
    // part if the target has parameter 0x881F.
    const auto driveId = static_cast<uint16_t>(0x8000 | (drive << 10));
    bool& takesPart = takesPart_[static_cast<size_t>(drive)];
    if (info.CompareTrees() == TImportInfo::kOneTreeConverted)
      takesPart = (driveId & info.idMask) == info.deviceIdValue;
    else if (info.CompareTrees() == TImportInfo::kCompound)
      takesPart = target.FindParameter(static_cast<uint16_t>(driveId + 31)) != nullptr;
  }
}

void TDriveConverter::Reset() {
  TConverter::Reset();
  takesPart_.fill(false);
}

bool TDriveConverter::DriveTakesPart(int drive) const {
  if (drive < 0 || drive >= kDrives) throw rtl::Exception("Invalid Drive");
  return takesPart_[static_cast<size_t>(drive)];
}

void TLossfreeConverter::ConvertToken(uint16_t id, TConfigReader&, TParameterFactory&) {
  Abort(id);
}

void TIgnoreAppConverter::ConvertToken(uint16_t id, TConfigReader& file, TParameterFactory&) {
  if (id < 0xE000) Abort(id);
  // The value line must be consumed although its value is dropped, or the reader would take it for
  // the next id.
  file.NextLine();
}

void TComboundConverter::SetConverters(TConverter* base, TConverter* app) {
  base_ = base;
  app_ = app;
  lossfree_ = base != nullptr && app != nullptr && base->Lossfree() && app->Lossfree();
  dropsAppPart_ = app != nullptr && app->DropsAppPart();
}

void TComboundConverter::RequireParts() const {
  if (base_ == nullptr || app_ == nullptr)
    throw rtl::Exception("BaseTreeConverter or AppTreeConverter not assigned");
}

bool TComboundConverter::CanConvert(const std::string&, const std::string&, uint16_t, uint16_t) {
  RequireParts();
  return false;
}

void TComboundConverter::PrepareConvert(const TImportInfo& info, TParameterFactory& target) {
  RequireParts();
  // If a part raises below, this converter is already prepared, so Reset has to bring it and both
  // parts back to idle.
  TConverter::PrepareConvert(info, target);
  base_->PrepareConvert(info, target);
  app_->PrepareConvert(info, target);
}

void TComboundConverter::ConvertToken(uint16_t id, TConfigReader& file, TParameterFactory& target) {
  RequireParts();
  // The application converter gets the first say through its id mask. With TIgnoreAppConverter,
  // 0xE012 goes to it and 0x8012 to the base converter.
  if (app_->Handles(id))
    app_->ConvertToken(id, file, target);
  else
    base_->ConvertToken(id, file, target);
}

void TComboundConverter::FinalizeConvert(TParameterFactory& target) {
  RequireParts();
  TConverter::FinalizeConvert(target);
  base_->FinalizeConvert(target);
  app_->FinalizeConvert(target);
}

void TComboundConverter::Reset() {
  TConverter::Reset();
  if (base_ != nullptr) base_->Reset();
  if (app_ != nullptr) app_->Reset();
}

TConverterFactory::TConverterFactory() = default;
TConverterFactory::~TConverterFactory() = default;

void TConverterFactory::Register(std::unique_ptr<TConverter> converter) {
  registered_.push_back(std::move(converter));
}

TConverter& TConverterFactory::Keep(std::unique_ptr<TConverter> converter) {
  kept_.push_back(std::move(converter));
  return *kept_.back();
}

TConverter* TConverterFactory::FindConverter(const std::string& from, const std::string& to,
                                             uint16_t idMask, uint16_t fileIdValue) {
  if (from == to) return &lossfree_;
  // The first match wins, so registration order decides when several converters accept the same
  // pair.
  for (const auto& converter : registered_) {
    if (converter->CanConvert(from, to, idMask, fileIdValue)) return converter.get();
  }
  return nullptr;
}

TConverter* TConverterFactory::ChooseConverter(const TImportInfo& info) {
  TConverter* base =
      FindConverter(info.fileBaseTree, info.deviceBaseTree, info.idMask, info.fileIdValue);
  TConverter* app =
      FindConverter(info.fileAppTree, info.deviceAppTree, info.idMask, info.fileIdValue);
  switch (info.CompareTrees()) {
    case TImportInfo::kSameTrees:
      return &lossfree_;
    case TImportInfo::kOneTreeConverted:
      return info.applicationPart ? app : base;
    case TImportInfo::kCompound: {
      // A missing base converter rules the import out, whereas a missing application converter
      // only costs the application part, because ignoreApp_ then takes its place.
      if (base == nullptr) return nullptr;
      const bool sameBase = info.fileBaseTree == info.deviceBaseTree;
      if (info.fileAppTree.empty()) return sameBase ? static_cast<TConverter*>(&lossfree_) : base;
      // compound_ is a single shared object: choosing again rewires the converter that an earlier
      // call returned.
      if (info.deviceAppTree.empty())
        compound_.SetConverters(sameBase ? static_cast<TConverter*>(&lossfree_) : base,
                                &ignoreApp_);
      else
        compound_.SetConverters(base, app != nullptr ? app : static_cast<TConverter*>(&ignoreApp_));
      return &compound_;
    }
    default:
      throw rtl::Exception("internal error");
  }
}

TConverterFactory& ConverterFactory() {
  static TConverterFactory factory;
  // As the initializer of a static, the registration runs once, on the first call and after the
  // factory has been built.
  static const bool registered = (ConverterUnitInit(factory), true);
  (void)registered;
  return factory;
}

}  // namespace dalu::parameters
