#pragma once

#include <functional>
#include <string>

#include "tools/data_grid_controller.h"
#include "tools/variable_list.h"

namespace dalu::parameters {
class TDeviceServices;
}

namespace dalu::tools {

// The variable box without its window: the variable list, the rules of its
// grid's columns (1 name, 2 address, 3 type, 4 unit, 5 scale; grid row r is
// variable r - 1), the variable last changed, and what the oscilloscope
// window created last handed over: its device services, which resolve "#"
// ids, and its OK callback.
class TVarBoxModel {
public:
  TVarBoxModel();

  TVariableList& Variables() { return variables_; }
  const TVariableList& Variables() const { return variables_; }
  int LastEditedRow() const { return lastEditedRow_; }

  // Nil: no window to resolve ids ("#" beeps) or to call back.
  void SetServices(parameters::TDeviceServices* services) { services_ = services; }
  parameters::TDeviceServices* Services() const { return services_; }
  void SetOkCallback(std::function<void()> callback) { okCallback_ = std::move(callback); }
  // The OK button: the callback, when there is one.
  void Ok() const;

  TCellText HeaderText(int col) const;
  TCellText CellText(int col, int row) const;
  // An edit of a cell ended. A text the column cannot take beeps.
  void SetCellText(const std::string& text, int col, int row);

  // A new, empty variable at index (0 to count); raises "variable index out
  // of bounds" outside.
  void InsertVariable(int index);
  // Removes variable index; raises "variable index out of bounds" below 0
  // or above the count, EParHandler at the count.
  void DeleteVariable(int index);
  // The last variable cannot be removed.
  bool CanDelete() const { return variables_.Count() > 1; }

private:
  void SetAddress(int index, const std::string& text);
  void SetParameter(int index, const std::string& text);
  void SetType(int index, const std::string& text);

  TVariableList variables_;
  int lastEditedRow_ = 0;
  parameters::TDeviceServices* services_ = nullptr;
  std::function<void()> okCallback_;
};

}  // namespace dalu::tools
