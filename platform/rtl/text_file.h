#pragma once

#include <filesystem>
#include <fstream>
#include <istream>
#include <string>
#include <string_view>

namespace dalu::rtl {

// Reads the next line of a text: a line ends with LF or CR LF (or at the end
// of the text), is cut at 255 characters (the rest of that line is skipped),
// and a ^Z that ends the text is not part of it. Answers false at the end.
bool ReadTextLine(std::istream& in, std::string& line);

// A text file read line by line as above. Raises EInOutError when the file
// cannot be opened.
class TextFileReader {
public:
  explicit TextFileReader(const std::filesystem::path& path);

  bool ReadLine(std::string& line) { return ReadTextLine(in_, line); }
  // The next line; past the end of the text an empty one (which no number
  // conversion accepts), as the run time's read did.
  std::string NextLine();
  bool Eof();

private:
  std::ifstream in_;
};

// A text file written line by line, each line ended with CR LF. Raises
// EInOutError when the file cannot be created or a write fails.
class TextFileWriter {
public:
  enum class Mode { Rewrite, Append };

  explicit TextFileWriter(const std::filesystem::path& path, Mode mode = Mode::Rewrite);

  void Write(std::string_view text);
  void WriteLine(std::string_view line);
  // Flushes and closes; a failure raises. The destructor closes silently.
  void Close();

private:
  void Check();

  std::filesystem::path path_;
  std::ofstream out_;
};

}  // namespace dalu::rtl
