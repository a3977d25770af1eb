#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "parameters/configuration_file.h"
#include "parameters/converter.h"
#include "platform/rtl/string_list.h"

namespace dalu::parameters {

class TDeviceServices;
class TParameter;
class TParameterFactory;
struct TClassification;

// What the parameter inspector's export and import call: the whole road
// from one controller's configuration file into another controller.

// The index of the loaded description file that defines the classification
// (written to line 6).
int FileIndexOfClassification(const TParameterFactory& factory,
                              const TClassification* classification);

// Writes a configuration file of the parameters with (id AND mask) = value
// (value and mask 0: all of them). The file is written beside its final
// name and put in place only when it is complete.
void ExportConfiguration(TDeviceServices& services, const std::filesystem::path& path,
                         uint16_t idValue, uint16_t idMask, int fileIndex);

// Reads lines 1 to 7 of a file to import into the controller of `device`.
TImportInfo ReadImportHeader(TConfigReader& file, const TParameterFactory& device);

// The classifications that an export of one classification (id mask not 0)
// can be imported into; raises "No classes to import found!".
std::vector<const TClassification*> ImportTargets(const TParameterFactory& device,
                                                  uint16_t fileIdMask);

// The converter for an import, and what the user must be asked first.
struct TImportChoice {
  enum class Question { None, Convert, DropsAppPart };
  TConverter* converter = nullptr;  // nil: read without converter
  Question question = Question::None;
};
// Raises "The configuration which you try to import is not compatible with
// the actual device!" when no converter fits.
TImportChoice ChooseImport(const TImportInfo& info, TConverterFactory& converters);

inline constexpr const char* kConvertQuestion =
    "Parameter configuration has to be converted! Do you want to proceed?";
inline constexpr const char* kDropsAppPartQuestion =
    "The application for the application parameter set included in this file is not available. "
    "Parameters belonging to this set will therefore not be loaded!";
inline constexpr const char* kConversionDone =
    "Conversion succesfully completed. All parameters have been imported. Please check carefully "
    "the imported configuration!";

struct TImportResult {
  int skipped = 0;         // values the logged-in level may not write
  bool converted = false;  // a converter that is not lossfree ran
};
// Reads the values of the file (positioned after its header) into the
// factory through the converter. The converter starts clean and is reset
// when the import fails; a failure of the value reader becomes "Corrupt
// parameter file!".
TImportResult ImportValues(TConfigReader& file, const TImportInfo& info, TParameterFactory& factory,
                           TConverter* converter);

// Copy and paste between folders of the inspector. The copy of a folder
// without device value holds its own line and the lines of its contents;
// of any other parameter, its own line.
rtl::StringList CopyConfiguration(TParameterFactory& factory, TParameter& selected);
// Pastes the lines onto the destination when both trees are of one import
// group and place (drive A onto drive B, say), translating the ids; raises
// "Copy and paste trees are not compatible!" otherwise. Answers how many
// values the level may not write.
int PasteConfiguration(TParameterFactory& factory, TParameter& destination,
                       const rtl::StringList& lines);

// The consistency check: the first visible selection whose value chooses
// no visible choice, or nil when every selection is consistent.
TParameter* FirstInvalidSelection(TParameterFactory& factory);

}  // namespace dalu::parameters
