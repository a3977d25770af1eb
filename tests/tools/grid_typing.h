#pragma once

#include <QString>

namespace dalu::tools {
class TDataGrid;
}

namespace dalu::tools::test {

// Types `text` into a cell as a user does: F2 on the cell, the editor's
// text replaced, Return.
void TypeIntoCell(TDataGrid& grid, int col, int row, const QString& text);

}  // namespace dalu::tools::test
