/*
 * Writes curves and tables as sections of the curve text file and replaces files without risking
 * the old content. WriteItemText picks the layout by the class of the item, and the lines then
 * follow in a fixed order that the reader depends on. SaveFileReplacing lets a callback fill a
 * temporary file and renames it over the target once it is closed.
 */
#include "curves/curve_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "curves/drive_types.h"
#include "curves/multi.h"
#include "curves/table_version.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/float_format.h"

namespace dalu::curves {

namespace {

// Joins the cells with commas, so 2 and 48 become "2,48". The comma depends on text already in the
// line, so the first cell must not be empty.
void WriteCells(rtl::TextFileWriter& file, std::initializer_list<std::string> cells) {
  std::string line;
  for (const std::string& cell : cells) {
    if (!line.empty()) line += ',';
    line += cell;
  }
  file.WriteLine(line);
}

std::string Int(std::int64_t value) { return std::to_string(value); }

void WriteCurve(rtl::TextFileWriter& file, const TCurve& curve) {
  const int type = curve.GetMotorType();
  file.WriteLine("$CURVE," + curve.GetName());
  file.WriteLine("$TYPE," + GetMotTypStr(type));
  file.WriteLine("$TIME," + rtl::FloatToStr(curve.Time()));
  const double scale = GetLengthScale(type);
  file.WriteLine("$UNIT,SingleStep, 1 Step = " + rtl::FloatToStr(scale) + " " +
                 GetLengthUnit(type));
  // Curves with either of these two wizard names get no $WIZARD line; their points follow the unit
  // line directly.
  if (curve.WizardType() != "Manual" && curve.WizardType() != "xxx") {
    TCurveLoader::WriteWizardLine(file, curve.WizardType(), curve);
  }
  for (int i = 0; i < curve.GetCount(); ++i) file.WriteLine(Int(curve.GetPoint(i)));
}

// Every column's cells are written, with or without a drive type, so that
// the reader (which expects four lines for every column) reads them back.
void WriteTable(rtl::TextFileWriter& file, TMulti& table, int tableFormat) {
  // Set before any line is written, because the $VERSION line below reads the version back from
  // the table.
  table.SetVersion(WrittenTableVersion(table.Version(), tableFormat));
  file.WriteLine("$MULTI," + table.GetName());
  file.WriteLine("$VERSION," + Int(table.Version()));
  WriteCells(file, {"7", "0"});
  WriteCells(file, {"1", "32"});
  // With 8 inputs this cell is 48.
  WriteCells(file, {"2", Int(2 * table.InputCount() + 32)});
  WriteCells(file, {"3", Int(table.ColumnCount())});
  WriteCells(file, {"4", Int(table.StateCount())});
  WriteCells(file, {"5", Int(table.InputCount())});
  WriteCells(file, {"6", Int(table.InputMask())});
  WriteCells(file, {"7", Int(table.TriggerMask())});
  for (int k = 0; k < table.InputCount(); ++k) file.WriteLine(Int(table.GetInput(k)));
  for (int col = 0; col < table.Headers().Count(); ++col) {
    // The cast keeps a word with its top bit set positive: 0x8000 is written as 32768.
    file.WriteLine(Int(static_cast<std::uint16_t>(table.Headers().Get(col).PackedWord())));
    for (int zero = 0; zero < 3; ++zero) file.WriteLine("0");
  }
  // The cells go state by state, four lines each, so 3 columns and 2 states give 24 lines.
  // Swapping the loops would change the file format.
  for (int state = 0; state < table.StateCount(); ++state) {
    for (int col = 0; col < table.ColumnCount(); ++col) {
      const TMultiCell cell = table.GetCell(col, state);
      for (std::int64_t value : {std::int64_t{cell.Command}, std::int64_t{cell.Value1},
                                 std::int64_t{cell.Value2}, std::int64_t{cell.Value3}}) {
        file.WriteLine(Int(value));
      }
    }
  }
}

// Takes the reason from errno, so it must be called before another system call can overwrite it.
[[noreturn]] void RaiseFileError(const std::string& what, const std::filesystem::path& path) {
  throw rtl::EInOutError(what + " \"" + path.string() + "\". " + std::strerror(errno));
}

// Mode of a new file: as the file it replaces, else as the umask allows.
mode_t ModeFor(const std::filesystem::path& path) {
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  // The umask can be read only by setting it, so it is put back at once. A umask of 022 gives a
  // new file the mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// An item of neither class writes nothing.
void TCurveLoader::WriteItemText(rtl::TextFileWriter& file, TCurveType& item, int tableFormat) {
  if (auto* curve = dynamic_cast<TCurve*>(&item)) {
    WriteCurve(file, *curve);
  } else if (auto* table = dynamic_cast<TMulti*>(&item)) {
    WriteTable(file, *table, tableFormat);
  }
}

void TCurveLoader::WriteWizardLine(rtl::TextFileWriter& file, const std::string& wizard,
                                   const TCurve& curve) {
  WriteCells(file, {"$WIZARD", wizard, Int(curve.StartPosition()), Int(curve.StopPosition()),
                    rtl::FloatToStr(curve.Speed()), rtl::FloatToStr(curve.StartAcc()),
                    rtl::FloatToStr(curve.StopAcc()), rtl::FloatToStr(curve.StartAccLimit()),
                    rtl::FloatToStr(curve.StopAccLimit())});
}

void SaveFileReplacing(const std::filesystem::path& path,
                       const std::function<void(rtl::TextFileWriter&)>& write) {
  // The temporary file lies in the target's own directory, because rename cannot cross file
  // systems. mkstemp replaces the six X in this string, which afterwards holds the real name.
  std::string pattern =
      (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  errno = 0;
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) RaiseFileError("Cannot create file", path);
  const std::filesystem::path temporary = pattern;
  // mkstemp creates the file for its owner alone, so the mode of the target has to be set
  // explicitly.
  const bool modeSet = ::fchmod(fd, ModeFor(path)) == 0;
  ::close(fd);
  try {
    // Raised inside the try block so that the handler also removes the temporary file in this
    // case.
    if (!modeSet) RaiseFileError("Cannot create file", path);
    rtl::TextFileWriter file(temporary);
    write(file);
    // Closed before the rename, so that a failure to write the last buffered text still stops the
    // replacement.
    file.Close();
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error)
      throw rtl::EInOutError("Cannot write file \"" + path.string() + "\". " + error.message());
  } catch (...) {
    // The removal uses an error code, so it cannot throw and hide the exception that is passed on.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
}

}  // namespace dalu::curves
