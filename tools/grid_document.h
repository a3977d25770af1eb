#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/device_list.h"
#include "shell/data_array.h"
#include "tools/data_grid_controller.h"
#include "tools/grid_parameters.h"

namespace dalu::devicelink {
class TDeviceInterface;
}
namespace dalu::rtl {
class TextFileReader;
class TextFileWriter;
}  // namespace dalu::rtl

namespace dalu::tools {

// Shows the device box with the lines that `fill` puts into it; answers the
// lines selected after OK, nothing after Cancel.
using TDeviceChoice = std::function<std::optional<std::vector<std::string>>(
    const std::function<void(devicelink::ListBoxItems& box)>& fill)>;

// What a grid file holds besides the rows, devices and values: the window's
// place (read and then ignored) and the grid's layout (nothing when the
// file's layout block is of another kind).
struct TGridFrame {
  int height = 0;
  int width = 0;
  int top = 0;
  int left = 0;
  std::optional<TGridLayout> layout;
};

// The parameter grid without its window. Grid row r >= 1 is parameter
// r - 1; columns 1 to 4 are name, address, type and access letter; column
// c >= 5 is device c - 5. The values sit in an array with one column per
// device and one row per parameter. Values go to and from the controllers
// through the device interface by node number.
//
// A device pass lets the program handle its events after every value
// (OnValueShown), so clicks, keys and timer ticks run in between: a nested
// pass returns at once, and commands that would shift the pass's rows or
// columns (structure changes, moves, Ctrl+Down, Ctrl+V, loading) beep and
// do nothing meanwhile.
class TGridDocument {
public:
  static constexpr int kFirstDeviceColumn = 5;

  // A cell's value changed during a device pass: draw it now and let the
  // program handle what is pending.
  std::function<void(int col, int row)> OnValueShown;
  // A row became valid or changed its address or type.
  std::function<void(int row)> OnRowChanged;

  // `device` may be nil: every transfer then fails with a message.
  TGridDocument(devicelink::TDeviceInterface* device, TDeviceChoice chooseDevices);
  TGridDocument(const TGridDocument&) = delete;
  TGridDocument& operator=(const TGridDocument&) = delete;

  const TParameterList& Parameters() const { return parameters_; }
  const devicelink::TDeviceList& Devices() const { return devices_; }
  const shell::TDataArray& Values() const { return values_; }
  int ParameterCount() const { return parameters_.Count(); }
  int DeviceCount() const { return devices_.Count(); }
  int ColCount() const { return DeviceCount() + kFirstDeviceColumn; }
  int RowCount() const { return ParameterCount() + 1; }

  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  // A device pass is running.
  bool Busy() const { return busy_; }

  // Reads the valid rows with that access letter that are not being edited,
  // from every device. A nested call answers true at once. A failure ends
  // the pass: its message is shown and the answer is false.
  bool ReadValues(char letter);
  // Writes the values of the valid "W" rows to every device.
  bool WriteValues();
  // One value of a valid row from its device, or to it (nothing during a
  // pass); a failure is shown and answers false.
  bool ReadCell(int col, int row);
  bool WriteCell(int col, int row);
  // ReadCell for every device of the row, up to the first failure.
  void ReadRow(int row);

  // The update loop: while it is on, every tick reads the "R" rows; a
  // failed pass turns it off.
  bool UpdateLoop() const { return updateLoop_; }
  void SetUpdateLoop(bool on) { updateLoop_ = on; }
  void CyclicRead();

  // Raise "Parameter index out of bounds" / "Device index out of bounds"
  // outside the list (insert: 0 to count).
  void InsertParameter(int index);
  void DeleteParameter(int index);
  void InsertDevice(int index, std::uint8_t number = 0, const std::string& name = {});
  void DeleteDevice(int index);

  // The device box commands: the server's controllers not in the grid yet,
  // appended or inserted before the device of column `col`; and the grid's
  // devices, those selected deleted.
  void AddDevices();
  void InsertDevices(int col);
  void DeleteDevices();

  // Ctrl+Down on a row: a copy of it two bytes further on below it, with its
  // values. Answers whether it was done.
  bool InsertCopyBelow(int row);
  // Ctrl+C: the grid rows from first to last are remembered.
  void Copy(int firstRow, int lastRow);
  // Ctrl+V: the remembered rows, each two bytes further on, over the rows
  // from `row` on, when they fit and still exist. Answers whether it pasted.
  bool Paste(int row);
  // A column dragged to another place: device columns move with their
  // values; any other move is refused (false: the grid takes it back).
  bool MoveColumn(int from, int to);
  void MoveRow(int from, int to);

  // The grid's events.
  TCellText CellText(int col, int row) const;
  TCellText HeaderText(int col) const;
  void SetCellText(const std::string& text, int col, int row);
  void EditState(int col, int row, bool started);

  // The grid file after its class name line: the four window numbers, the
  // layout block, the value block, the parameter block, the device block.
  void SaveToFile(rtl::TextFileWriter& file, const TGridFrame& frame);
  // Loads a file into this document, which must not be shown yet (the
  // window takes it over with TakeOver once the load has succeeded). Raises
  // on a file that does not hold a whole grid. A device that the server
  // does not know may be changed to another one through the device box.
  TGridFrame LoadFromFile(rtl::TextFileReader& file);
  // The rows, devices and values of `loaded`, unmodified.
  void TakeOver(TGridDocument& loaded);

  // The guard of the commands that a pass forbids: beeps and answers true
  // while a pass is running.
  bool RefusedDuringPass() const;

private:
  devicelink::TDeviceInterface& Device() const;
  // The parameter of a data row and the device of a column, or -1.
  int ParameterOf(int row) const;
  int DeviceOf(int col) const;
  bool TakesPart(int parameter, char letter, bool skipped) const;
  // One value of a pass or of a single cell, read into the array or
  // written from it, then shown; a failure is shown and answers false.
  bool Transfer(int device, int parameter, bool read);
  // ReadCell and WriteCell: a valid row's cell, outside a pass.
  bool CellTransfer(int col, int row, bool read);
  bool Pass(char letter, bool read);
  void InsertDeviceLines(int index, const std::vector<std::string>& lines);
  void ReplaceMissingDevices();
  void WireChangeEvent();

  devicelink::TDeviceInterface* device_;
  TDeviceChoice chooseDevices_;
  TParameterList parameters_;
  devicelink::TDeviceList devices_;
  shell::TDataArray values_;
  bool modified_ = false;
  bool busy_ = false;
  bool updateLoop_ = false;
  std::optional<std::pair<int, int>> copiedRows_;
};

}  // namespace dalu::tools
