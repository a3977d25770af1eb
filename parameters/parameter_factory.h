#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "parameters/parameter.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text_file.h"

namespace dalu::parameters {

class TConfigReader;
class TDeviceServices;

// A unit line: a unit id applies with a name and scale, either always
// (selector id 0) or while the selector parameter holds the selector value.
struct TUnit {
  uint16_t unitId = 0;
  uint16_t selectorId = 0;
  uint16_t selectorValue = 0;
  std::string name;
  double scale = 0.0;
};

// An id range with a name: it covers the ids with (id AND mask) = value.
struct TClassification {
  std::string name;
  uint16_t mask = 0;
  uint16_t value = 0;
  uint16_t flags = 0;  // bit 0: offered by the export and import
  uint16_t importGroup = 0;
  uint16_t level = 0;  // 0 = top
  std::string filePattern;
  std::string fileTypeDescription;

  bool Covers(uint16_t id) const { return (id & mask) == value; }
};

struct TAppError {
  uint16_t code = 0;
  std::string text;
};

// One loaded description file: its upper-case name and where its
// parameters and classifications begin in the factory's lists.
struct TLoadedFile {
  std::string name;
  int firstParameter = 0;
  int firstClassification = 0;
};

// The parameters, units, classifications and application errors that the
// description files of one controller hold, in file order.
class TParameterFactory {
public:
  enum FactoryType : uint8_t { ftFileValues = 0, ftOnlineValues = 1 };
  static constexpr int kSelectorCount = 5;
  static constexpr std::array<uint16_t, kSelectorCount> SelectorIds = {0xC001, 0x8200, 0x8600,
                                                                       0x8A00, 0x8E00};
  // Levels 0..32 of the parameter tree.
  static constexpr int kMaxDepth = 32;
  static constexpr const char* kClassName = "TParameterFactory";

  explicit TParameterFactory(TDeviceServices& services);
  ~TParameterFactory();
  TParameterFactory(const TParameterFactory&) = delete;
  TParameterFactory& operator=(const TParameterFactory&) = delete;

  // Reads the base description (a type outside 0 and 1 fails at the first
  // parameter with "Wrong factory type!").
  void Load(const std::filesystem::path& path, uint8_t factoryType);
  // Reads an application description into the same factory.
  void Append(const std::filesystem::path& path);

  uint8_t FactoryType() const { return factoryType_; }
  const std::filesystem::path& BaseFileName() const { return baseFileName_; }
  TDeviceServices& Services() const { return services_; }

  int Count() const { return static_cast<int>(parameters_.size()); }
  // Nil outside 0..Count()-1.
  TParameter* GetParameter(int index) const;
  TParameter* FindParameter(uint16_t id) const;
  int IndexOfParameter(const TParameter* parameter) const;

  // The parameter index of selector 0..4; -1 for another number or a
  // selector parameter that the descriptions lack.
  int SelectorIndex(int selectorNumber) const;
  // The word value of that selector; 0 when there is none.
  uint16_t SelectorValue(int selectorNumber) const;

  // The first applicable unit of the parameter: its name (cut to
  // maxNameLength) and scale; empty and 1.0 when none applies.
  void GetUnit(TParameter& parameter, std::string& name, size_t maxNameLength, double& scale);

  const TClassification* ClassificationOfId(uint16_t id) const;
  const TClassification* ParentClassification(const TClassification* classification) const;
  std::vector<const TClassification*> ChildClassifications(
      const TClassification* classification) const;
  std::vector<const TClassification*> FlaggedClassifications() const;
  int IndexOfClassification(const TClassification* classification) const;

  const std::vector<TUnit>& Units() const { return units_; }
  const std::vector<TClassification>& Classifications() const { return classifications_; }
  const std::vector<TAppError>& AppErrors() const { return appErrors_; }
  const std::vector<TLoadedFile>& LoadedFiles() const { return loadedFiles_; }

  // The list indices of a folder's children (index + 1, then following the
  // next indices to the last) and of the top level (from index 0).
  std::vector<int> ChildrenOf(int folderIndex) const;
  std::vector<int> TopLevel() const;

  // The chosen choice of a selection: nil unless the parameter is a
  // selection or when no choice holds its value.
  TParameter* SelectedEntry(TParameter& selection);
  // The choices of a selection, or the bits of a bit set: its own children.
  std::vector<TParameter*> EntriesOf(const TParameter& folder) const;
  void ApplySetBits(TParameter& choice);
  void ApplyClearBits(TParameter& choice);

  void SetExportFilter(uint16_t idValue, uint16_t idMask);
  uint16_t ExportIdValue() const { return exportIdValue_; }
  uint16_t ExportIdMask() const { return exportIdMask_; }
  void SetIdTranslation(uint16_t match, uint16_t replace, uint16_t mask);
  uint16_t TranslateId(uint16_t id) const;

  // Configuration files: WriteValues writes the factory class line, the
  // value block version and the value block: every saveable device value
  // that passes the export filter, whatever the level; a password only when
  // the read mask of the device services shows it.
  void WriteValues(rtl::TextFileWriter& file);
  // Called for an id that no parameter has; it must read the value line.
  using TokenHandler =
      std::function<void(uint16_t id, TConfigReader& file, TParameterFactory& target)>;
  enum class WriteMask { Ignore, Apply };
  // Reads the value block from its version line to the end of the file
  // (before the closing text lines of a version-2 block). With the write
  // mask applied, values that the level may not write are passed over;
  // answers how many of them another level could have written.
  int ReadValues(TConfigReader& file, const TokenHandler& onUnknownId, WriteMask writeMask);

  // Copy-and-paste lines: decimal id, ",", the value by node type.
  std::string ValueLine(TParameter& parameter);
  void CopyParameterToStrings(TParameter& parameter, rtl::StringList& lines);
  // The lines of every saveable device value of the level that starts with
  // `first`, and of its folders.
  void CopyFolderToStrings(TParameter& first, rtl::StringList& lines);
  // Applies every line; answers how many were passed over because the
  // level may not write them (and another level could).
  int PasteStrings(const rtl::StringList& lines);
  // False when the level may not write the parameter but another level
  // could (nothing is set then).
  bool ApplyValueLine(const std::string& line);

private:
  class DescriptionReader;
  friend class DescriptionReader;

  void ReadDescriptionFile(const std::filesystem::path& path, bool appended);
  TParameter* Selector(int selectorNumber) const;
  const TClassification* ClassificationOfSelector(uint16_t selectorId) const;
  bool UnitApplies(const TUnit& unit, TParameter& parameter);
  bool Exported(TParameter& parameter) const;
  void ReadValue(TParameter& parameter, TConfigReader& file);
  void ApplyChoiceBits(TParameter& selection, uint16_t value);
  void ApplyBitEntries(TParameter& bitSet, uint16_t bits);

  TDeviceServices& services_;
  std::vector<std::unique_ptr<TParameter>> parameters_;
  std::vector<TUnit> units_;
  std::vector<TClassification> classifications_;
  std::vector<TAppError> appErrors_;
  std::vector<TLoadedFile> loadedFiles_;
  std::filesystem::path baseFileName_;
  uint8_t factoryType_ = ftFileValues;
  std::array<int, kSelectorCount> selectorIndex_ = {-1, -1, -1, -1, -1};
  uint16_t exportIdValue_ = 0;
  uint16_t exportIdMask_ = 0;
  uint16_t translateMatch_ = 0;
  uint16_t translateReplace_ = 0;
  uint16_t translateMask_ = 0;
};

}  // namespace dalu::parameters
