#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::tools {

// One cell of a table line: its text and the column where it ends.
struct TIoCell {
  std::string Text;
  int ColumnEnd;
};

// "|" and each cell's text, filled with `fill` up to the cell's column end,
// then a closing "|". A rule line is empty cells filled with "=".
std::string BuildIoLine(const std::vector<TIoCell>& cells, char fill = ' ');

// Where the table's words come from: controller memory and the values of
// parameters of the controller's description (nothing when absent).
class TIoSource {
public:
  virtual ~TIoSource() = default;
  virtual std::uint16_t ReadWord(std::uint32_t address) = 0;
  virtual std::optional<std::uint16_t> ParameterValue(std::uint16_t id) = 0;
};

// The source of a logged-in controller.
class TServicesIoSource : public TIoSource {
public:
  explicit TServicesIoSource(parameters::TDeviceServices& services) : services_(services) {}
  std::uint16_t ReadWord(std::uint32_t address) override;
  std::optional<std::uint16_t> ParameterValue(std::uint16_t id) override;

private:
  parameters::TDeviceServices& services_;
};

// The hardware the rows depend on.
struct TIoContext {
  int Layout = 0;                  // 2: state rows only; 1: no analog rows
  std::uint16_t IoConfiguration = 0;
  int BoardRevision = -1;          // -1: not a digit
  std::uint16_t EnableMask = 0;

  int ConnectorVariant() const { return IoConfiguration >> 8; }
  bool HasRelais() const { return ConnectorVariant() == 1 && BoardRevision == 2; }
};

TIoContext ReadIoContext(TIoSource& source);

// The I/O status view: system, trigger, analog and output rows, then the
// legend, one text line each.
std::vector<std::string> IoStatusTable(TIoSource& source);

}  // namespace dalu::tools
