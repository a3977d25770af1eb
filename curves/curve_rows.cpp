/*
 * Reads a curve text file whole and cuts it into rows of cells. The file constructor and FromText
 * both end in Split, which takes off one line at a time and hands it to AddLine for the cells.
 * Cell answers '' outside the rows, which lets the parser look past the end without checks of its
 * own.
 */
#include "curves/curve_rows.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/rtl/exception.h"

namespace dalu::curves {

namespace {

constexpr char kEndOfFile = '\x1A';

bool IsSeparator(char c) { return c == ',' || c == ';' || c == '\t'; }

}  // namespace

T2DStrings::T2DStrings(const std::filesystem::path& file) {
  // Cleared so that the message cannot report an earlier failure.
  errno = 0;
  // Binary mode leaves CR and ^Z in the text for Split to handle.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw rtl::EInOutError("Cannot open file \"" + file.string() + "\". " +
                           (errno != 0 ? std::strerror(errno) : "Input/output error"));
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw rtl::EInOutError("Cannot read file \"" + file.string() + "\".");
  Split(text);
}

T2DStrings T2DStrings::FromText(std::string_view text) {
  T2DStrings rows;
  rows.Split(text);
  return rows;
}

// Lines end with LF or CR LF; a ^Z that ends the text is not part of it.
// The line reader of the run-time library cuts lines at 255 characters,
// while a curve line holds up to 2000.
void T2DStrings::Split(std::string_view text) {
  if (!text.empty() && text.back() == kEndOfFile) text.remove_suffix(1);
  // A final line end adds no row: "a\nb\n" gives two rows, "a\n\nb" three.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    AddLine(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

void T2DStrings::AddLine(std::string_view line) {
  line = line.substr(0, std::min(line.find('\0'), MaxLineLength));
  std::vector<std::string>& cells = rows_.emplace_back();
  for (;;) {
    std::size_t end = 0;
    while (end < line.size() && !IsSeparator(line[end])) ++end;
    cells.emplace_back(line.substr(0, std::min(end, MaxCellLength)));
    // Tested before the separator is removed, as there is none after the last cell. "a," gives "a"
    // and ''.
    if (end == line.size()) break;
    line.remove_prefix(end + 1);
  }
}

std::string T2DStrings::Cell(int column, int row) const {
  if (row < 0 || row >= RowCount()) return {};
  const std::vector<std::string>& cells = rows_[row];
  if (column < 0 || column >= static_cast<int>(cells.size())) return {};
  return cells[column];
}

}  // namespace dalu::curves
