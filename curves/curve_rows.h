#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dalu::curves {

// A curve text file split into rows of cells: a line is split at every ',',
// ';' and TAB, so it always has one cell more than separators (an empty line
// is one empty cell). Cells are not trimmed. Of a line at most 2000
// characters are read, and a NUL ends its text; a cell keeps at most 255
// characters.
class T2DStrings {
public:
  static constexpr std::size_t MaxLineLength = 2000;
  static constexpr std::size_t MaxCellLength = 255;

  // Raises EInOutError when the file cannot be read.
  explicit T2DStrings(const std::filesystem::path& file);
  // The rows of a file's content.
  static T2DStrings FromText(std::string_view text);

  // '' when the row or the column does not exist.
  std::string Cell(int column, int row) const;
  int RowCount() const { return static_cast<int>(rows_.size()); }

private:
  T2DStrings() = default;
  void Split(std::string_view text);
  void AddLine(std::string_view line);

  std::vector<std::vector<std::string>> rows_;
};

}  // namespace dalu::curves
