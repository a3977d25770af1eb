/*
 * Keeps the rows, the devices and the values of a parameter grid in step, and carries values
 * between them and the controllers. Structural commands change a list and the value array at the
 * same index, so that an array column and row go on meaning the same device and parameter. Reads
 * and writes run through Transfer with busy_ set; as OnValueShown can let other events run in the
 * middle, commands that shift rows or columns ask RefusedDuringPass first. A file is loaded into a
 * separate document, whose contents TakeOver then moves into the shown one.
 */
#include "tools/grid_document.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "devicelink/device_interface.h"
#include "platform/forms/exception_barrier.h"
#include "platform/forms/prompts.h"
#include "platform/rtl/flag_guard.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text_file.h"
#include "tools/tool_errors.h"

namespace dalu::tools {
namespace {

// Column 0 has no constant: CellText finds neither a case nor a device for it and answers an empty
// text.
constexpr int kNameColumn = 1;
constexpr int kAddressColumn = 2;
constexpr int kTypeColumn = 3;
constexpr int kAccessColumn = 4;
constexpr char kBlank = ' ';
constexpr const char* kInvalidFile = "Invalid file";

// Any other text, the empty one and "RW" included, gives a blank, which is neither 'R' nor 'W':
// such a row is left out of both kinds of pass, but its cells can still be read and written
// singly.
char AccessLetterOf(const std::string& text) {
  if (text == "R" || text == "r") return 'R';
  if (text == "W" || text == "w") return 'W';
  return kBlank;
}

// A file that ends too early is reported as an invalid file; a line that is there goes to StrToInt
// as it stands.
std::int32_t NumberLine(rtl::TextFileReader& file) {
  std::string line;
  if (!file.ReadLine(line)) throw ENoValidFile(kInvalidFile);
  return rtl::StrToInt(line);
}

// "81: name": the node as two hexadecimal digits, the name from the fifth
// character on.
std::pair<std::uint8_t, std::string> DeviceOfLine(const std::string& line) {
  // The "$" makes the number hexadecimal: "81: Pump" gives $81 = 129 and the name "Pump". Two
  // digits give at most $FF = 255, which fits the byte.
  const std::optional<std::int32_t> number = rtl::TryStrToInt("$" + line.substr(0, 2));
  // The length is checked before substr(4), which would raise its own error on a shorter line. A
  // line of exactly four characters is accepted and gives an empty name.
  if (line.size() < 4 || !number) throw rtl::Exception("Invalid device line: " + line);
  return {static_cast<std::uint8_t>(*number), line.substr(4)};
}

bool NamedByServer(const devicelink::TDeviceList& named, std::uint8_t number) {
  for (int i = 0; i < named.Count(); ++i)
    if (named.GetNumber(i) == number) return true;
  return false;
}

}  // namespace

TGridDocument::TGridDocument(devicelink::TDeviceInterface* device, TDeviceChoice chooseDevices)
    : device_(device), chooseDevices_(std::move(chooseDevices)) {
  // The change event is wired before the first row goes in. OnRowChanged is still empty then, so
  // nothing is reported to a window.
  WireChangeEvent();
  InsertParameter(0);
  // InsertParameter has just set the flag, but a new document with its one empty row has nothing
  // to save.
  modified_ = false;
}

// The handler holds this document's address and travels with the list when the list is moved, so
// it has to be set again after TakeOver. List index 0 is reported as grid row 1.
void TGridDocument::WireChangeEvent() {
  parameters_.OnChange = [this](int index) {
    if (OnRowChanged) OnRowChanged(index + 1);
  };
}

bool TGridDocument::RefusedDuringPass() const {
  if (busy_) forms::Beep();
  return busy_;
}

// Turns a missing interface into an exception. Inside Transfer that becomes a message and a failed
// transfer; elsewhere it goes on to the caller.
devicelink::TDeviceInterface& TGridDocument::Device() const {
  if (device_ == nullptr) throw rtl::Exception("Device interface not open");
  return *device_;
}

// With three parameters, rows 1 to 3 give 0 to 2; the header row 0 and row 4 give -1.
int TGridDocument::ParameterOf(int row) const { return row >= 1 && row <= ParameterCount() ? row - 1 : -1; }

// With two devices ColCount is 7: columns 5 and 6 give devices 0 and 1, while columns 4 and 7 give
// -1.
int TGridDocument::DeviceOf(int col) const {
  return col >= kFirstDeviceColumn && col < ColCount() ? col - kFirstDeviceColumn : -1;
}

// With `skipped` set, a row that is being edited is left out, so that a value read meanwhile does
// not replace the one under edit. Writing passes false and includes such rows.
bool TGridDocument::TakesPart(int parameter, char letter, bool skipped) const {
  const TParameterField& field = parameters_.Field(parameter);
  return field.IsValid() && field.Access() == letter && !(skipped && field.Skip());
}

// Every exception ends here as a message and a false answer, so the callers need only look at the
// result.
bool TGridDocument::Transfer(int device, int parameter, bool read) {
  try {
    const std::uint8_t node = devices_.GetNumber(device);
    const std::int32_t address = parameters_.GetAddress(parameter);
    if (read) {
      // The value is read into a local first: if ReadValue raises, the array keeps the old value.
      std::int32_t value = 0;
      Device().ReadValue(node, address, value);
      values_.SetValue(device, parameter, value);
    } else {
      Device().WriteValue(node, address, values_.GetValue(device, parameter));
    }
    // This runs inside the try block, so an exception from drawing or from the events handled
    // meanwhile also counts as a failed transfer. Device 0 of parameter 0 is shown as column 5,
    // row 1.
    if (OnValueShown) OnValueShown(device + kFirstDeviceColumn, parameter + 1);
    return true;
  } catch (...) {
    forms::ShowError(forms::MessageOf(std::current_exception()));
    return false;
  }
}

// The rows and devices cannot change during the pass (RefusedDuringPass),
// but a row's letter, type and edit state can: they are looked at again
// before every value.
bool TGridDocument::Pass(char letter, bool read) {
  // True rather than false: CyclicRead takes false for a failure and would turn the update loop
  // off when a tick falls into a running pass.
  if (busy_) return true;
  rtl::FlagGuard busy(busy_);
  // Row by row, so the values of one parameter are taken from all devices one after the other.
  for (int parameter = 0; parameter < ParameterCount(); ++parameter) {
    for (int device = 0; device < DeviceCount(); ++device) {
      // Leaves only the rest of this row; the pass goes on with the next one. `read` also serves
      // as `skipped` here, since only reading spares the rows under edit.
      if (!TakesPart(parameter, letter, read)) break;
      if (!Transfer(device, parameter, read)) return false;
    }
  }
  return true;
}

bool TGridDocument::ReadValues(char letter) { return Pass(letter, true); }

bool TGridDocument::WriteValues() { return Pass('W', false); }

bool TGridDocument::CellTransfer(int col, int row, bool read) {
  const int device = DeviceOf(col);
  const int parameter = ParameterOf(row);
  // During a pass nothing is transferred and no beep sounds, even for a cell that would otherwise
  // be refused.
  if (busy_) return true;
  if (device < 0 || parameter < 0 || !parameters_.IsValid(parameter)) {
    forms::Beep();
    return false;
  }
  rtl::FlagGuard busy(busy_);
  return Transfer(device, parameter, read);
}

bool TGridDocument::ReadCell(int col, int row) { return CellTransfer(col, row, true); }

bool TGridDocument::WriteCell(int col, int row) { return CellTransfer(col, row, false); }

// On a row that is not valid the first ReadCell beeps and answers false, so there is one beep and
// not one per device.
void TGridDocument::ReadRow(int row) {
  for (int device = 0; device < DeviceCount(); ++device)
    if (!ReadCell(device + kFirstDeviceColumn, row)) return;
}

void TGridDocument::CyclicRead() {
  if (!updateLoop_) return;
  // Set before the read, as values read before a failure have already changed the array.
  modified_ = true;
  if (!ReadValues('R')) updateLoop_ = false;
}

void TGridDocument::InsertParameter(int index) {
  if (RefusedDuringPass()) return;
  // An index equal to the count is allowed and appends the row.
  if (index < 0 || index > ParameterCount()) throw rtl::Exception("Parameter index out of bounds");
  parameters_.Insert(index, std::make_unique<TParameterField>());
  values_.InsertRow(index);
  modified_ = true;
}

void TGridDocument::DeleteParameter(int index) {
  if (RefusedDuringPass()) return;
  if (index < 0 || index > ParameterCount()) throw rtl::Exception("Parameter index out of bounds");
  parameters_.Delete(index);
  values_.DeleteRow(index);
  modified_ = true;
}

void TGridDocument::InsertDevice(int index, std::uint8_t number, const std::string& name) {
  if (RefusedDuringPass()) return;
  // The count itself is allowed here and appends; DeleteDevice needs the index of an existing
  // device.
  if (index < 0 || index > DeviceCount()) throw rtl::Exception("Device index out of bounds");
  devices_.Insert(index, std::make_unique<devicelink::TDeviceField>(number, name));
  values_.InsertCol(index);
  modified_ = true;
}

void TGridDocument::DeleteDevice(int index) {
  if (RefusedDuringPass()) return;
  if (index < 0 || index >= DeviceCount()) throw rtl::Exception("Device index out of bounds");
  devices_.Delete(index);
  values_.DeleteCol(index);
  modified_ = true;
}

// A negative index appends each line behind the one before. A fixed index is used again for each
// line: A and B inserted at 1 end with B at 1 and A at 2.
void TGridDocument::InsertDeviceLines(int index, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const auto [number, name] = DeviceOfLine(line);
    InsertDevice(index < 0 ? DeviceCount() : index, number, name);
  }
}

void TGridDocument::AddDevices() {
  // Asked before the box opens, so that nobody chooses devices in vain. InsertDevice asks again
  // for each line.
  if (RefusedDuringPass()) return;
  const auto chosen = chooseDevices_([this](devicelink::ListBoxItems& box) {
    Device().GetDeviceNames(box);
    devices_.RemoveNamesFrom(box);
  });
  if (chosen) InsertDeviceLines(-1, *chosen);
}

void TGridDocument::InsertDevices(int col) {
  if (RefusedDuringPass()) return;
  // Column 5 gives index 0, before the first device. The columns left of it give a negative index
  // and are refused.
  const int index = col - kFirstDeviceColumn;
  if (index < 0 || index > DeviceCount()) throw rtl::Exception("Device index out of bounds");
  const auto chosen = chooseDevices_([this](devicelink::ListBoxItems& box) {
    Device().GetDeviceNames(box);
    devices_.RemoveNamesFrom(box);
  });
  if (chosen) InsertDeviceLines(index, *chosen);
}

void TGridDocument::DeleteDevices() {
  if (RefusedDuringPass()) return;
  const auto chosen = chooseDevices_([this](devicelink::ListBoxItems& box) { devices_.AddNamesTo(box); });
  if (!chosen) return;
  // Devices are looked up by their text each time, because every deletion shifts the indexes
  // behind it. The break makes one selected line delete one device, even when two have the same
  // text.
  for (const std::string& line : *chosen) {
    for (int index = 0; index < DeviceCount(); ++index) {
      if (devices_.GetText(index) != line) continue;
      DeleteDevice(index);
      break;
    }
  }
}

bool TGridDocument::InsertCopyBelow(int row) {
  if (RefusedDuringPass()) return false;
  const int parameter = ParameterOf(row);
  if (parameter < 0) return false;
  // The new row goes in below its source, so the source keeps its index and can be copied from
  // afterwards.
  InsertParameter(parameter + 1);
  parameters_.CopyField(parameter, parameter + 1);
  values_.CopyRow(parameter, parameter + 1);
  return true;
}

// Only the row numbers are kept: Paste copies what these rows hold at the time of pasting.
void TGridDocument::Copy(int firstRow, int lastRow) { copiedRows_ = {firstRow, lastRow}; }

bool TGridDocument::Paste(int row) {
  if (RefusedDuringPass() || !copiedRows_) return false;
  const auto [first, last] = *copiedRows_;
  const int target = ParameterOf(row);
  // Copied rows 2 to 4 pasted at row 4 start at target 3 and end at 3 + 2 = 5, so at least six
  // parameters are needed. Paste overwrites rows and never adds any.
  if (ParameterOf(first) < 0 || ParameterOf(last) < 0 || first > last || target < 0 ||
      target + (last - first) >= ParameterCount())
    return false;
  // The range may overlap its target: every source row is taken before any
  // row is written.
  std::vector<TParameterField> fields;
  std::vector<std::vector<std::int32_t>> values;
  // The remembered numbers are grid rows, one higher than the parameter indexes.
  for (int parameter = first - 1; parameter <= last - 1; ++parameter) {
    fields.push_back(parameters_.Field(parameter));
    std::vector<std::int32_t>& rowValues = values.emplace_back();
    for (int device = 0; device < DeviceCount(); ++device) rowValues.push_back(values_.GetValue(device, parameter));
  }
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const int parameter = target + static_cast<int>(k);
    parameters_.CopyField(fields[k], parameter);
    for (int device = 0; device < DeviceCount(); ++device)
      values_.SetValue(device, parameter, values[k][static_cast<std::size_t>(device)]);
  }
  modified_ = true;
  return true;
}

bool TGridDocument::MoveColumn(int from, int to) {
  if (RefusedDuringPass()) return false;
  const int fromDevice = DeviceOf(from);
  const int toDevice = DeviceOf(to);
  // Both ends must be device columns. The false answer, also given during a pass, tells the window
  // to move the grid's column back.
  if (fromDevice < 0 || toDevice < 0) return false;
  values_.MoveCol(fromDevice, toDevice);
  devices_.Move(fromDevice, toDevice);
  modified_ = true;
  return true;
}

void TGridDocument::MoveRow(int from, int to) {
  if (RefusedDuringPass()) return;
  const int fromParameter = ParameterOf(from);
  const int toParameter = ParameterOf(to);
  if (fromParameter < 0 || toParameter < 0) return;
  parameters_.Move(fromParameter, toParameter);
  values_.MoveRow(fromParameter, toParameter);
  modified_ = true;
}

TCellText TGridDocument::CellText(int col, int row) const {
  const int parameter = ParameterOf(row);
  if (parameter < 0) return {};
  const TParameterField& field = parameters_.Field(parameter);
  switch (col) {
    case kNameColumn: return {field.Name(), 'L'};
    case kAddressColumn: return {field.GetAddressText(), 'R'};
    case kTypeColumn: return {field.GetTypeCode(), 'L'};
    case kAccessColumn: return {std::string(1, field.Access()), 'C'};
    default: break;
  }
  const int device = DeviceOf(col);
  TCellText cell{{}, 'R'};
  // A row that is not valid shows empty device cells, whatever the array holds for them.
  if (device >= 0 && field.IsValid()) field.ValueToText(values_.GetValue(device, parameter), cell.text);
  return cell;
}

TCellText TGridDocument::HeaderText(int col) const {
  switch (col) {
    case kNameColumn: return {"Name", 'L'};
    case kAddressColumn: return {"Address", 'R'};
    case kTypeColumn: return {"Type", 'L'};
    case kAccessColumn: return {"A", 'C'};
    default: break;
  }
  const int device = DeviceOf(col);
  return {device >= 0 ? devices_.GetText(device) : std::string(), 'R'};
}

void TGridDocument::SetCellText(const std::string& text, int col, int row) {
  const int parameter = ParameterOf(row);
  if (parameter < 0) return;
  switch (col) {
    case kNameColumn: parameters_.SetName(parameter, text); break;
    case kAddressColumn: parameters_.SetAddressText(parameter, text); break;
    case kTypeColumn: parameters_.SetTypeCode(parameter, text); break;
    case kAccessColumn: parameters_.SetAccess(parameter, AccessLetterOf(text)); break;
    default: {
      const int device = DeviceOf(col);
      // Text for a device cell is dropped while the row's skip flag is set, so the grid has to
      // report the end of editing to EditState before it hands over the text.
      if (device < 0 || !parameters_.IsValid(parameter) || parameters_.GetSkip(parameter)) break;
      // Out of range and not a number both keep the value there was.
      std::int32_t value = 0;
      if (parameters_.TextToValue(text, parameter, value) == TInputResult::Accepted)
        values_.SetValue(device, parameter, value);
    }
  }
  modified_ = true;
}

// The flag belongs to the whole row: editing one cell keeps reading passes away from all devices
// of that row.
void TGridDocument::EditState(int, int row, bool started) {
  const int parameter = ParameterOf(row);
  if (parameter >= 0) parameters_.SetSkip(parameter, started);
}

void TGridDocument::SaveToFile(rtl::TextFileWriter& file, const TGridFrame& frame) {
  for (const int number : {frame.height, frame.width, frame.top, frame.left}) file.WriteLine(std::to_string(number));
  // Without a layout a default one is written, so that the block is there for LoadFromFile, which
  // reads the blocks in this same order.
  SaveGridLayout(file, frame.layout.value_or(TGridLayout{}));
  values_.SaveToText(file);
  parameters_.SaveToText(file);
  devices_.SaveToText(file);
  // Cleared last: if writing raises, the document still counts as modified.
  modified_ = false;
}

TGridFrame TGridDocument::LoadFromFile(rtl::TextFileReader& file) {
  TGridFrame frame;
  frame.height = NumberLine(file);
  frame.width = NumberLine(file);
  frame.top = NumberLine(file);
  frame.left = NumberLine(file);
  frame.layout = LoadGridLayout(file);
  // The values come before the rows and devices they belong to, so their size can be compared only
  // after all three blocks are read.
  values_.LoadFromText(file);
  while (ParameterCount() > 1) parameters_.Delete(ParameterCount() - 1);
  parameters_.LoadFromText(file);
  devices_.Clear();
  devices_.LoadFromText(file);
  // Every cell must belong to a device and a row: anything else is a broken
  // file, whose values would land in the wrong cells.
  if (values_.ColCount() != DeviceCount() || values_.RowCount() != ParameterCount())
    throw ENoValidFile(kInvalidFile);
  // Changes only numbers and names, not the count of devices, so the sizes just compared still
  // agree.
  ReplaceMissingDevices();
  modified_ = false;
  return frame;
}

void TGridDocument::ReplaceMissingDevices() {
  for (int index = 0; index < DeviceCount(); ++index) {
    const std::uint8_t number = devices_.GetNumber(index);
    if (NamedByServer(Device().Devices(), number)) continue;
    if (forms::Ask(forms::BoxType::Confirmation,
                   "Device " + std::to_string(number) + " does not exist! Change to another device?",
                   {forms::Button::Yes, forms::Button::No}) != forms::Button::Yes)
      continue;
    const auto chosen = chooseDevices_([this](devicelink::ListBoxItems& box) { Device().GetDeviceNames(box); });
    // Exactly one line must be selected; Cancel, none or several leave the device as it is.
    if (!chosen || chosen->size() != 1) continue;
    const auto [newNumber, name] = DeviceOfLine(chosen->front());
    devices_.SetNumber(index, newNumber);
    devices_.SetName(index, name);
  }
}

void TGridDocument::TakeOver(TGridDocument& loaded) {
  parameters_ = std::move(loaded.parameters_);
  devices_ = std::move(loaded.devices_);
  values_ = std::move(loaded.values_);
  // The remembered row numbers belonged to the rows that were just replaced.
  copiedRows_.reset();
  // The list moved in still carries the handler of `loaded`, which would point to a document that
  // is soon gone.
  WireChangeEvent();
  modified_ = false;
}

}  // namespace dalu::tools
