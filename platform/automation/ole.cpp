/*
 * Implements the string and variant helpers and the run time that turns a program id into an
 * object. A client first gets a class id from ClassIdFromProgId and then passes it to
 * CreateInstance; both look in the same table, keyed by the lower-case program id.
 * CurrentOleRuntime chooses between an installed run time and a built-in one.
 */
#include "platform/automation/ole.h"

#include <QString>
#include <utility>

#include "platform/automation/document_opener.h"
#include "platform/automation/word_basic.h"

namespace dalu::automation {

namespace {

OleRuntime* installed = nullptr;

ClassId Canonical(std::string_view programId) {
  return QString::fromUtf8(programId.data(), static_cast<qsizetype>(programId.size()))
      .toLower()
      .toStdString();
}

}  // namespace

void VariantInit(Variant& variant) { variant = Variant{}; }

void VariantClear(Variant& variant) { variant = Variant{}; }

BStr SysAllocString(std::string_view text) {
  return std::make_shared<const std::u16string>(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String());
}

std::string BStrToString(const BStr& text) {
  return text == nullptr ? std::string() : QString::fromStdU16String(*text).toStdString();
}

void ClassRegistry::Register(const std::string& programId, ClassEntry entry) {
  classes_[Canonical(programId)] = std::move(entry);
}

bool ClassRegistry::Initialize() {
  ++initializations_;
  return true;
}

void ClassRegistry::Uninitialize() {
  if (initializations_ > 0) --initializations_;
}

std::optional<ClassId> ClassRegistry::ClassIdFromProgId(std::string_view programId) {
  const ClassId id = Canonical(programId);
  const auto found = classes_.find(id);
  // Asked anew at each look-up, so a class can become available or vanish while the program runs.
  if (found == classes_.end() || !found->second.registered()) return std::nullopt;
  return id;
}

std::shared_ptr<Unknown> ClassRegistry::CreateInstance(const ClassId& classId) {
  const auto found = classes_.find(classId);
  // The id is not lowered here, so it must come from ClassIdFromProgId.
  return found == classes_.end() ? nullptr : found->second.create();
}

OleRuntime& CurrentOleRuntime() {
  if (installed != nullptr) return *installed;
  // Declared before the registry whose Word entry is made with it, so it is also destroyed after
  // it.
  static DesktopOpener opener;
  static ClassRegistry platform = [] {
    ClassRegistry registry;
    registry.Register(kWordBasicProgramId, WordBasicClass(opener));
    return registry;
  }();
  return platform;
}

OleRuntime* SetOleRuntime(OleRuntime* runtime) { return std::exchange(installed, runtime); }

}  // namespace dalu::automation
