#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace dalu::parameters {

class TConfigReader;
class TParameterFactory;
class TDriveConverter;

// For a drive parameter id (0x8000-0x9FFF): the drive (bits 10-12) and the
// id of drive A. Other ids are left alone, and so is the drive.
void SplitDriveFromId(uint16_t& id, int& drive);
uint16_t ComposeDriveId(uint16_t id, int drive);

// Values of the target by id: types 16, 64 and 48 zero-extended, 17
// sign-extended. A missing parameter raises "Parameter does not exist!",
// another type "Wrong node type".
int32_t ReadParameterValue(TParameterFactory& factory, uint16_t id);
void WriteParameterValue(TParameterFactory& factory, uint16_t id, int32_t value);
void ClampParameterValue(TParameterFactory& factory, uint16_t id, int32_t minimum, int32_t maximum);
void ClampDriveParameterValue(TParameterFactory& factory, uint16_t id, int drive, int32_t minimum,
                              int32_t maximum);

// Whether the pair of description file names (with extension) stands in
// one of the rows, each a ","-separated list of "FROM:TO" pairs without
// extension. With the drive-class condition, only an export of one drive's
// classification is accepted.
bool MatchConversionPair(std::span<const char* const> table, const std::string& from,
                         const std::string& to, uint16_t idMask, uint16_t idValue, bool driveClass);

// An export of one drive's classification (mask 0xFC00, a drive id value).
bool IsDriveClass(uint16_t idMask, uint16_t idValue);

// Drive tokens that a converter may pass over: reads and drops the value
// line and answers true for them; reads nothing for other ids.
bool IsSkippedToken(uint16_t id, TConfigReader& file);

// Defaults that release-04 drives need, for every drive that takes part.
void WriteDriveDefaults4(TParameterFactory& factory, const TDriveConverter& converter);
void WriteDriveDefaults4b(TParameterFactory& factory, const TDriveConverter& converter);

std::string UpperCaseName(std::string name);

}  // namespace dalu::parameters
