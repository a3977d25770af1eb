#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "curves/multi_data_array.h"
#include "platform/rtl/exception.h"

namespace dalu::curves {

// A typed value outside the limits of its command.
class EValueOutOfRange : public rtl::Exception {
public:
  using Exception::Exception;
};

// Drive command codes of a multitrigger cell.
inline constexpr int cmdNoOperation = 0;
inline constexpr int cmdAbsPosition = 1;
inline constexpr int cmdRelPosition = 2;
inline constexpr int cmdCurve = 3;
inline constexpr int cmdStop = 4;
inline constexpr int cmdMoveHomePos = 5;
inline constexpr int cmdFreeze = 6;
inline constexpr int cmdUnfreeze = 7;
inline constexpr int cmdRedefinePos = 8;
inline constexpr int cmdSetCurrent = 9;
inline constexpr int cmdSetFF = 10;
inline constexpr int cmdSetPID = 11;
inline constexpr int cmdSetCP = 12;
inline constexpr int cmdSetCurOffset = 13;
inline constexpr int cmdRecipe = 14;
inline constexpr int cmdStartCam = 15;
inline constexpr int cmdStartCamActPos = 16;
inline constexpr int cmdCurveActPos = 17;
inline constexpr int kCommandRows = 18;

// Amperes per raw unit of the two current commands.
inline constexpr double kCurrentScale = 0.0234375;

// The column of a drive type in the command tables (Corvak 0, Stepper 1,
// Magnet 2); -1 for no drive or an unknown type.
int VocabularyColumn(int driveType);
// The type row of a drive type (type / 0x1000); 0 for an unknown type.
int TypeRow(int driveType);
// "No Drive", "Stepper", "Magnet", "Corvak" by type row.
std::string_view DriveTypeName(int typeRow);

std::string_view CommandName(int row, int column);
int CommandCode(int row, int column);
// How many rows of a column the command list offers, by the controller's
// parameter 24.
int OfferedRows(int column, int parameter24);
// The first row of `column` holding `code`; 0 when none does.
int CommandRow(int code, int column);

// Labels and units of a command's three values on a drive type row; all
// empty for codes outside the vocabulary.
struct TCommandTexts {
  std::array<std::string_view, 3> Label;
  std::array<std::string_view, 3> Unit;
};
const TCommandTexts& CommandTexts(int code, int typeRow);

// Scale from raw to physical units, and the physical limits and default.
struct TValueLimit {
  double Scale, Maximum, Minimum, Default;
};
using TValueRecord = std::array<TValueLimit, 3>;
const TValueRecord& ValueLimits(int record);
// The scale record of a cell: SetFF 4, SetPID 5, SetCP 8 + type row, any
// other code its type row.
int ScaleRecord(int code, int typeRow);

// "Not Assigned", "Drive A" .. "Drive D" by port code 0..4.
std::string_view PortName(int port);
// The port code of a port name; -1 for none.
int PortCode(std::string_view name);
// The drive types of the column dialog, in list order.
struct TTypeChoice {
  std::string_view Name;
  int DriveType;
};
const std::array<TTypeChoice, 3>& TypeChoice();

// The lines that draw a cell: the command name (drawn bold), then its value
// lines. Nothing for a column without a drive.
std::vector<std::string> CellText(const TMultiCell& cell, int driveType);
// How many value lines the grid makes room for: 0, 1 or 2.
int CellLineCount(const TMultiCell& cell, int driveType);

// Which of the three value rows the cell editor shows for a command.
std::array<bool, 3> ShownValues(int code, int driveType);
// The editor's texts of a stored cell.
std::array<std::string, 3> EditTexts(const TMultiCell& cell, int driveType);
// The texts a freshly picked command starts with; nothing for an edit the
// command leaves as it was.
std::array<std::optional<std::string>, 3> DefaultTexts(int code, int driveType);

// Checks the typed text of value k (0..2) of a command and answers its raw
// value. Out of range: `text` becomes the violated bound and
// EValueOutOfRange is raised with the limit message; a text that is no
// number raises the conversion error unchanged.
std::int32_t CheckValue(int code, int driveType, int k, std::string& text);

}  // namespace dalu::curves
