// Reading description files into a parameter factory.

#include <cctype>
#include <string_view>

#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text_file.h"

namespace dalu::parameters {
namespace {

constexpr std::string_view kUnitSection = "#UNIT";
constexpr std::string_view kClassificationSection = "#CLASSIFICATION";
constexpr std::string_view kParameterSection = "#PARAMETER";
constexpr std::string_view kAppErrorSection = "#APP_ERRORS";
constexpr std::string_view kEndSection = "#END";

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The fields of one record line, taken from left to right, each up to the
// next ",". Fields missing at the end read as empty.
class FieldCursor {
public:
  explicit FieldCursor(std::string_view line) : rest_(line) {}

  std::string Text() {
    const size_t comma = rest_.find(',');
    const std::string field(rest_.substr(0, comma));
    rest_ = comma == std::string_view::npos ? std::string_view() : rest_.substr(comma + 1);
    return field;
  }

  // An empty field, or one that does not convert, is 0 (so a misspelt
  // "#END" reads as a record and the section stays open). The low 16 bits
  // are kept.
  uint16_t Integer() { return static_cast<uint16_t>(rtl::TryStrToInt(Text()).value_or(0)); }

  double Real() {
    const std::string field = Text();
    return field.empty() ? 0.0 : rtl::StrToFloat(field);
  }

private:
  std::string_view rest_;
};

}  // namespace

// Reads one description file into the factory, section by section.
class TParameterFactory::DescriptionReader {
public:
  DescriptionReader(TParameterFactory& factory, const std::filesystem::path& path)
      : factory_(factory), fileName_(path.filename().string()), file_(path) {}

  void ReadSections() {
    std::string line;
    while (NextLine(line)) {
      if (line == kUnitSection) {
        ReadSection([this](FieldCursor& fields) { ReadUnit(fields); });
        hasUnits_ = true;
      } else if (line == kClassificationSection) {
        ReadSection([this](FieldCursor& fields) { ReadClassification(fields); });
        hasClassifications_ = true;
      } else if (line == kParameterSection) {
        ReadParameterSection();
        hasParameters_ = true;
      } else if (line == kAppErrorSection) {
        ReadSection([this](FieldCursor& fields) { ReadAppError(fields); });
      }
    }
  }

  bool HasUnits() const { return hasUnits_; }
  bool HasClassifications() const { return hasClassifications_; }
  bool HasParameters() const { return hasParameters_; }

private:
  bool NextLine(std::string& line) {
    while (file_.ReadLine(line)) {
      ++lineNumber_;
      if (!line.empty()) return true;
    }
    return false;
  }

  // Hands every record line up to "#END" to `readRecord`.
  template <typename RecordReader>
  void ReadSection(RecordReader readRecord) {
    std::string line;
    while (NextLine(line)) {
      if (line == kEndSection) return;
      FieldCursor fields(line);
      readRecord(fields);
    }
    throw rtl::Exception("Missing '#END' statement in '*.ini' file");
  }

  void ReadUnit(FieldCursor& fields) {
    TUnit unit;
    unit.unitId = fields.Integer();
    unit.selectorId = fields.Integer();
    unit.selectorValue = fields.Integer();
    unit.name = fields.Text();
    unit.scale = fields.Real();
    factory_.units_.push_back(std::move(unit));
  }

  void ReadClassification(FieldCursor& fields) {
    TClassification classification;
    classification.name = fields.Text();
    classification.mask = fields.Integer();
    classification.value = fields.Integer();
    classification.flags = fields.Integer();
    classification.importGroup = fields.Integer();
    classification.level = fields.Integer();
    classification.filePattern = fields.Text();
    classification.fileTypeDescription = fields.Text();
    factory_.classifications_.push_back(std::move(classification));
  }

  void ReadAppError(FieldCursor& fields) {
    TAppError error;
    error.code = fields.Integer();
    error.text = fields.Text();
    factory_.appErrors_.push_back(std::move(error));
  }

  // Parameters form a tree through their order and next indices: a folder
  // is followed by its first child, the children are chained by next index,
  // and the folder's next sibling follows its last descendant.
  void ReadParameterSection() {
    const int base = factory_.Count();
    factory_.SetExportFilter(0, 0);
    factory_.SetIdTranslation(0, 0, 0);

    struct Level {
      int parentIndex;
      int folderNext;  // next index of the folder that opened the level below
    };
    std::vector<Level> levels{{-1, -1}};
    std::vector<std::pair<int, int>> recordLines;  // parameter index, line number
    ReadSection([&](FieldCursor& fields) {
      const int index = factory_.Count();
      // Only a section that brings parameters continues the top level, so
      // that no next index points past the list.
      if (index == base && base > 0) ContinueTopLevel(base);
      TParameterRecord record = ReadParameterRecord(fields, base);
      const bool folder = (record.flags & kFolder) != 0;
      const int nextIndex = record.nextIndex;
      AddParameter(std::move(record), levels.back().parentIndex);
      recordLines.emplace_back(index, lineNumber_);
      if (folder) {
        if (static_cast<int>(levels.size()) > kMaxDepth) {
          throw rtl::Exception(rtl::Format("Folders nested deeper than %d levels in line %d of %s",
                                           kMaxDepth, lineNumber_, fileName_));
        }
        levels.back().folderNext = nextIndex;
        levels.push_back({index, -1});
      }
      // The last child closes its folders up to the one whose next sibling
      // comes next (the outermost such folder wins).
      if (nextIndex == -1) {
        for (size_t depth = levels.size() - 1; depth-- > 0;) {
          if (levels[depth].folderNext == index + 1) levels.resize(depth + 1);
        }
      }
    });
    // Next indices point forward and stay in the list, so that every walk
    // over the tree ends.
    for (const auto& [index, line] : recordLines) {
      const int next = factory_.GetParameter(index)->NextIndex();
      if (next != -1 && (next <= index || next >= factory_.Count())) {
        lineNumber_ = line;
        ThrowBadNextIndex();
      }
    }
  }

  [[noreturn]] void ThrowBadNextIndex() const {
    throw rtl::Exception(
        rtl::Format("Invalid next index in line %d of %s", lineNumber_, fileName_));
  }

  // The former last parameter of the top level continues it with the
  // parameters that follow.
  void ContinueTopLevel(int firstNew) {
    int last = 0;
    while (factory_.GetParameter(last)->NextIndex() != -1)
      last = factory_.GetParameter(last)->NextIndex();
    static_cast<TParameterFileConst&>(factory_.GetParameter(last)->Description())
        .SetNextIndex(firstNew);
  }

  TParameterRecord ReadParameterRecord(FieldCursor& fields, int base) {
    TParameterRecord record;
    record.id = fields.Integer();
    fields.Text();
    record.addressA = fields.Integer();
    record.addressB = fields.Integer();
    record.nodeType = fields.Integer();
    record.unitId = fields.Integer();
    record.flags = fields.Integer();
    record.setMask = fields.Integer();
    record.clearMask = fields.Integer();
    record.minValue = fields.Integer();
    record.maxValue = fields.Integer();
    record.defaultValue = fields.Integer();
    // Offline, a status word keeps its address word B as its value.
    if (factory_.factoryType_ == ftFileValues && record.nodeType == ntStatus)
      record.defaultValue = record.addressB;
    const uint16_t next = fields.Integer();
    record.nextIndex = next == 0xFFFF ? -1 : next + base;
    record.name = fields.Text();
    return record;
  }

  void AddParameter(TParameterRecord record, int parentIndex) {
    if (factory_.factoryType_ != ftFileValues && factory_.factoryType_ != ftOnlineValues)
      throw rtl::Exception("Wrong factory type!");
    auto description = std::make_unique<TParameterFileConst>(std::move(record));
    const TParameterConst& constRef = *description;
    auto parameter = std::make_unique<TParameter>(factory_.services_, factory_,
                                                  std::move(description), parentIndex);
    if (factory_.factoryType_ == ftOnlineValues)
      parameter->SetValue(std::make_unique<TParameterOnlineValue>(factory_.services_, constRef));
    else
      parameter->SetValue(std::make_unique<TParameterFileValue>(constRef));
    const int index = factory_.Count();
    for (int selector = 0; selector < kSelectorCount; ++selector) {
      if (SelectorIds[static_cast<size_t>(selector)] == constRef.Id())
        factory_.selectorIndex_[static_cast<size_t>(selector)] = index;
    }
    factory_.parameters_.push_back(std::move(parameter));
  }

  TParameterFactory& factory_;
  std::string fileName_;
  rtl::TextFileReader file_;
  int lineNumber_ = 0;
  bool hasUnits_ = false;
  bool hasClassifications_ = false;
  bool hasParameters_ = false;
};

void TParameterFactory::ReadDescriptionFile(const std::filesystem::path& path, bool appended) {
  const bool first = Count() == 0;
  loadedFiles_.push_back({UpperCase(path.filename().string()), first ? 0 : Count(),
                          first ? 0 : static_cast<int>(classifications_.size())});
  DescriptionReader reader(*this, path);
  reader.ReadSections();
  if (!appended) {
    if (!reader.HasClassifications())
      throw rtl::Exception("Missing classification data in '*.ini' file");
    if (!reader.HasUnits()) throw rtl::Exception("Missing unit data in '*.ini' file");
    if (!reader.HasParameters()) throw rtl::Exception("Missing parameter data in '*.ini' file");
  } else if (!reader.HasParameters()) {
    loadedFiles_.pop_back();
  }
}

}  // namespace dalu::parameters
