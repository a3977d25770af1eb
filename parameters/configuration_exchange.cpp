/*
 * Moves parameter values between a device's parameter tree and a text file, and between branches
 * of the same tree. An import runs in steps: ReadImportHeader describes file and device,
 * ImportTargets lists the classifications that can receive the values, ChooseImport picks a
 * converter where the trees differ, and ImportValues reads the rest of the same file. Copy and
 * paste use lines of text instead of a file. Import and paste both set the factory's id
 * translation before they hand it any values. Refusals are raised as exceptions.
 */
#include "parameters/configuration_exchange.h"

#include <cctype>
#include <system_error>

#include "parameters/device_services.h"
#include "parameters/parameter_errors.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text_file.h"

namespace dalu::parameters {
namespace {

// Tree names of an import are compared as texts of at most 12 characters.
constexpr size_t kTreeNameLength = 12;

// Names that differ only in case or after the twelfth character come out equal. The cast to
// unsigned char is needed because toupper is undefined for negative character values.
std::string TreeNameText(const std::string& name) {
  std::string upper = name.substr(0, kTreeNameLength);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string JoinedFileNames(const TParameterFactory& factory) {
  std::string joined;
  for (const TLoadedFile& file : factory.LoadedFiles())
    joined += (joined.empty() ? "" : ",") + file.name;
  return joined;
}

void WriteConfiguration(TDeviceServices& services, rtl::TextFileWriter& out, uint16_t idValue,
                        uint16_t idMask, int fileIndex) {
  TParameterFactory& factory = *services.Factory();
  out.WriteLine(TConfigurationHeader::kWindowClass);
  out.WriteLine(std::to_string(TConfigurationHeader::kVersion));
  out.WriteLine(JoinedFileNames(factory));
  out.WriteLine(std::to_string(idValue));
  out.WriteLine(std::to_string(idMask));
  out.WriteLine(std::to_string(fileIndex));
  // The filter is state of the factory, so it is set before WriteValues runs and replaces the one
  // from an earlier export.
  factory.SetExportFilter(idValue, idMask);
  factory.WriteValues(out);
  // A text that the descriptions lack is an empty line, so the closing
  // lines stay four.
  for (const uint16_t id : kClosingTextIds) {
    TParameter* parameter = factory.FindParameter(id);
    out.WriteLine(parameter == nullptr ? "" : parameter->GetText());
  }
  // Closed here so that the file is finished before ExportConfiguration renames it.
  out.Close();
}

}  // namespace

int FileIndexOfClassification(const TParameterFactory& factory,
                              const TClassification* classification) {
  const std::vector<TLoadedFile>& files = factory.LoadedFiles();
  if (files.size() <= 1) return 0;
  const int position = factory.IndexOfClassification(classification);
  // Each file owns the classifications from its first one up to the next file's first. With files
  // starting at 0 and 5, position 4 belongs to file 0 and position 5 to file 1; whatever no later
  // file bounds belongs to the last.
  for (size_t i = 0; i + 1 < files.size(); ++i) {
    if (position < files[i + 1].firstClassification) return static_cast<int>(i);
  }
  return static_cast<int>(files.size()) - 1;
}

void ExportConfiguration(TDeviceServices& services, const std::filesystem::path& path,
                         uint16_t idValue, uint16_t idMask, int fileIndex) {
  // Tested before a file is created, so this refusal leaves nothing on the disk.
  if (services.Factory() == nullptr) throw rtl::Exception("No savable items in parameter tree!");
  // The values go to a file beside the target, which is renamed once it is complete. A failure
  // while writing therefore leaves an existing file at the target path as it was.
  std::filesystem::path partial = path;
  partial += ".partial";
  try {
    rtl::TextFileWriter out(partial);
    WriteConfiguration(services, out, idValue, idMask, fileIndex);
    std::filesystem::rename(partial, path);
  } catch (...) {
    std::error_code ignored;
    // The form with an error code does not throw, so the exception passed on below is still the
    // one that stopped the export.
    std::filesystem::remove(partial, ignored);
    throw;
  }
}

TImportInfo ReadImportHeader(TConfigReader& file, const TParameterFactory& device) {
  // The class line is consumed here, and ReadHeaderAfterClassLine goes on from the line behind it.
  // The reader moves forward with both, so ImportValues has to get the same reader afterwards.
  if (file.NextLine() != TConfigurationHeader::kWindowClass) throw rtl::Exception("Invalid file");
  const TConfigurationHeader header = ReadHeaderAfterClassLine(file);
  if (header.factoryClass != TParameterFactory::kClassName)
    throw EInvalidFactoryName("Invalid File!");
  // ImportValues also uses deviceIdValue, which is not set here and has to be filled in before
  // that call.
  TImportInfo info;
  // The first file name stands for the base tree and the second for the application tree; a
  // missing one becomes an empty text on both the file's and the device's side.
  info.fileBaseTree = TreeNameText(header.files.empty() ? "" : header.files[0]);
  info.fileAppTree = TreeNameText(header.files.size() > 1 ? header.files[1] : "");
  info.fileIdValue = header.exportIdValue;
  info.idMask = header.exportIdMask;
  info.applicationPart = header.ApplicationPart();
  const std::vector<TLoadedFile>& loaded = device.LoadedFiles();
  info.deviceBaseTree = TreeNameText(loaded.empty() ? "" : loaded[0].name);
  info.deviceAppTree = TreeNameText(loaded.size() > 1 ? loaded[1].name : "");
  return info;
}

std::vector<const TClassification*> ImportTargets(const TParameterFactory& device,
                                                  uint16_t fileIdMask) {
  const TClassification* source = nullptr;
  // The first flagged classification with exactly the file's mask serves as the source; its value
  // plays no part in the search.
  for (const TClassification* flagged : device.FlaggedClassifications()) {
    if (flagged->mask == fileIdMask) {
      source = flagged;
      break;
    }
  }
  if (source == nullptr) throw rtl::Exception("No classes to import found!");
  std::vector<const TClassification*> targets;
  const TClassification* parent = device.ParentClassification(source);
  // A source without a parent has no siblings to offer, so the answer is an empty list and not an
  // exception.
  const std::vector<const TClassification*> siblings = parent != nullptr
                                                           ? device.ChildClassifications(parent)
                                                           : std::vector<const TClassification*>{};
  for (const TClassification* sibling : siblings) {
    if (sibling->importGroup == source->importGroup) targets.push_back(sibling);
  }
  return targets;
}

TImportChoice ChooseImport(const TImportInfo& info, TConverterFactory& converters) {
  const int kind = info.CompareTrees();
  // Equal trees need neither a converter nor a question, so the converters are not consulted.
  if (kind == TImportInfo::kSameTrees) return {};
  TConverter* converter = converters.ChooseConverter(info);
  if (converter == nullptr)
    throw rtl::Exception(
        "The configuration which you try to import is not compatible with the actual device!");
  TImportChoice choice{converter, TImportChoice::Question::None};
  // The user is asked only when the conversion loses something. The question about the application
  // part needs both a compound result of the comparison and a converter that drops that part;
  // otherwise the general one is asked.
  if (!converter->Lossfree()) {
    choice.question = kind == TImportInfo::kCompound && converter->DropsAppPart()
                          ? TImportChoice::Question::DropsAppPart
                          : TImportChoice::Question::Convert;
  }
  return choice;
}

TImportResult ImportValues(TConfigReader& file, const TImportInfo& info, TParameterFactory& factory,
                           TConverter* converter) {
  factory.SetIdTranslation(info.fileIdValue, info.deviceIdValue, info.idMask);
  // Stays empty without a converter, and ReadValues then gets no handler for ids it does not know.
  TParameterFactory::TokenHandler onUnknownId;
  if (converter != nullptr) {
    // Clears what an earlier import may have left in the converter, before PrepareConvert sets it
    // up for this one.
    converter->Reset();
    onUnknownId = [converter](uint16_t id, TConfigReader& lines, TParameterFactory& target) {
      converter->ConvertToken(id, lines, target);
    };
  }
  TImportResult result;
  try {
    if (converter != nullptr) converter->PrepareConvert(info, factory);
    // The inner block covers the reading alone, so its errors become one common message while
    // those of PrepareConvert and FinalizeConvert keep their own text.
    try {
      result.skipped = factory.ReadValues(file, onUnknownId, TParameterFactory::WriteMask::Apply);
    } catch (const std::exception&) {
      throw rtl::Exception("Corrupt parameter file!");
    }
    if (converter != nullptr) converter->FinalizeConvert(factory);
  } catch (...) {
    // Any failure, also one while preparing or finalizing, leaves the converter reset for its next
    // use.
    if (converter != nullptr) converter->Reset();
    throw;
  }
  result.converted = converter != nullptr && !converter->Lossfree();
  return result;
}

rtl::StringList CopyConfiguration(TParameterFactory& factory, TParameter& selected) {
  rtl::StringList lines;
  factory.CopyParameterToStrings(selected, lines);
  // A folder without a device value has its contents copied too, starting from the parameter that
  // follows it in the index order. Any other selection is copied by itself.
  if (selected.IsFolder() && !selected.HasDeviceValue()) {
    TParameter* first = factory.GetParameter(factory.IndexOfParameter(&selected) + 1);
    if (first != nullptr) factory.CopyFolderToStrings(*first, lines);
  }
  return lines;
}

int PasteConfiguration(TParameterFactory& factory, TParameter& destination,
                       const rtl::StringList& lines) {
  const auto incompatible = [] {
    return rtl::Exception("Copy and paste trees are not compatible!");
  };
  if (lines.Empty()) throw incompatible();
  const std::string& first = lines[0];
  // The id is the decimal text before the first comma, so "1234,5" looks up 1234; a line without a
  // comma is taken whole.
  TParameter* source =
      factory.FindParameter(static_cast<uint16_t>(rtl::StrToInt(first.substr(0, first.find(',')))));
  if (source == nullptr) throw incompatible();
  // Two folders are compared by their first children.
  const auto plainFolder = [](const TParameter& p) { return p.IsFolder() && !p.HasDeviceValue(); };
  // The step applies to both sides or to neither: a plain folder against a single parameter is
  // compared as it stands.
  const int step = plainFolder(*source) && plainFolder(destination) ? 1 : 0;
  const TParameter* comparedSource = factory.GetParameter(factory.IndexOfParameter(source) + step);
  const TParameter* comparedDestination =
      factory.GetParameter(factory.IndexOfParameter(&destination) + step);
  if (comparedSource == nullptr || comparedDestination == nullptr) throw incompatible();
  const TClassification* from = factory.ClassificationOfId(comparedSource->Id());
  const TClassification* to = factory.ClassificationOfId(comparedDestination->Id());
  // Both must lie under the same parent, in the same import group, and have equal ids outside
  // their masks. With mask 0x0F00 on both sides, 0x1105 and 0x1205 both leave 0x1005 and match,
  // while 0x1206 does not.
  const bool compatible =
      from != nullptr && to != nullptr &&
      factory.ParentClassification(from) == factory.ParentClassification(to) &&
      from->importGroup == to->importGroup &&
      (comparedSource->Id() & ~from->mask) == (comparedDestination->Id() & ~to->mask);
  if (!compatible) throw incompatible();
  // Set only after every check has passed, so a refused paste leaves the factory's translation
  // unchanged.
  factory.SetIdTranslation(from->value, to->value, from->mask);
  return factory.PasteStrings(lines);
}

TParameter* FirstInvalidSelection(TParameterFactory& factory) {
  for (int i = 0; i < factory.Count(); ++i) {
    TParameter& parameter = *factory.GetParameter(i);
    // Hidden selections are passed over, so they cannot make the configuration invalid.
    if (!parameter.IsSelection() || !parameter.IsVisible()) continue;
    TParameter* choice = factory.SelectedEntry(parameter);
    // A selection is invalid when its value matches no entry or an entry that is hidden. The first
    // one in index order is answered, and null means that none was found.
    if (choice == nullptr || !choice->IsVisible()) return &parameter;
  }
  return nullptr;
}

}  // namespace dalu::parameters
