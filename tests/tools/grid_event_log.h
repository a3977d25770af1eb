/*
 * Records what a grid fires: the constructor puts handlers on the event set, and they turn their
 * calls into text lines, kept in firing order. Requests for cell text are the exception; they are
 * answered with a text made from the position and not logged. The handlers replace those set
 * before and hold a pointer to the log, so it has to stay alive and in place for as long as the
 * events can fire.
 */
#pragma once

#include <string>
#include <vector>

#include "tools/data_grid_controller.h"

namespace dalu::tools::test {

// Every event the grid fires, one line each.
struct EventLog {
  explicit EventLog(TDataGridEvents& events) {
    events.OnGetCellText = [](int col, int row) {
      return TCellText{"cell " + std::to_string(col) + "," + std::to_string(row), 'R'};
    };
    events.OnSetCellText = [this](const std::string& text, int col, int row) {
      Add("set " + std::to_string(col) + "," + std::to_string(row) + " " + text);
    };
    events.OnEditState = [this](int col, int row, bool started) {
      Add("edit " + std::to_string(col) + "," + std::to_string(row) + (started ? " start" : " end"));
    };
    events.OnCtrlRight = [this](int col, int row) { Add("right " + std::to_string(col) + "," + std::to_string(row)); };
    events.OnCtrlLeft = [this](int col, int row) { Add("left " + std::to_string(col) + "," + std::to_string(row)); };
    events.OnCtrlLeftFixed = [this](int row) { Add("left fixed " + std::to_string(row)); };
    events.OnCtrlDown = [this](int col, int row) { Add("down " + std::to_string(col) + "," + std::to_string(row)); };
    events.OnCopy = [this] { Add("copy"); };
    events.OnPaste = [this] { Add("paste"); };
    events.OnColumnMoved = [this](int from, int to) { Add("column " + std::to_string(from) + ">" + std::to_string(to)); };
    events.OnRowMoved = [this](int from, int to) { Add("row " + std::to_string(from) + ">" + std::to_string(to)); };
    // Buttons besides the right one share one word, as in "other press 5,1".
    events.OnMouseDown = [this](TMouseButton button, int col, int row) {
      Add(std::string(button == TMouseButton::Right ? "right" : "other") + " press " + std::to_string(col) + "," +
          std::to_string(row));
    };
  }
  void Add(const std::string& line) { lines.push_back(line); }
  std::vector<std::string> lines;
};

}  // namespace dalu::tools::test
