#include "platform/rtl/text_file.h"

#include <cerrno>
#include <cstring>

#include "platform/rtl/exception.h"
#include "platform/rtl/string_list.h"

namespace dalu::rtl {
namespace {

constexpr char kEndOfFile = '\x1A';

std::string Reason() { return errno != 0 ? std::strerror(errno) : "Input/output error"; }

}  // namespace

bool ReadTextLine(std::istream& in, std::string& line) {
  std::streambuf* buffer = in.rdbuf();
  line.clear();
  if (buffer == nullptr || !in.good()) return false;
  // One character more than a line holds, so that a CR before the LF can be
  // told from the 256th character of a long line.
  constexpr std::size_t kKept = StringList::kMaxLineLength + 1;
  std::size_t length = 0;
  bool atEnd = false;
  for (;;) {
    const int next = buffer->sbumpc();
    if (next == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      atEnd = true;
      break;
    }
    const char c = static_cast<char>(next);
    if (c == '\n') break;
    if (length < kKept) line.push_back(c);
    ++length;
  }
  // A ^Z standing alone after the last line is no line of its own.
  const bool onlyEndMark = atEnd && length == 1 && line[0] == kEndOfFile;
  if (length <= kKept) {
    if (atEnd && !line.empty() && line.back() == kEndOfFile) line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  if ((atEnd && length == 0) || onlyEndMark) {
    in.setstate(std::ios::failbit);
    return false;
  }
  if (line.size() > StringList::kMaxLineLength) line.resize(StringList::kMaxLineLength);
  return true;
}

TextFileReader::TextFileReader(const std::filesystem::path& path) {
  errno = 0;
  in_.open(path, std::ios::binary);
  if (!in_) throw EInOutError("Cannot open file \"" + path.string() + "\". " + Reason());
}

std::string TextFileReader::NextLine() {
  std::string line;
  if (!ReadLine(line)) line.clear();
  return line;
}

bool TextFileReader::Eof() {
  std::streambuf* buffer = in_.rdbuf();
  const int next = buffer->sgetc();
  if (next == std::char_traits<char>::eof()) return true;
  // A ^Z that is the last byte of the file ends it as well.
  if (next != kEndOfFile) return false;
  buffer->sbumpc();
  const bool atEnd = buffer->sgetc() == std::char_traits<char>::eof();
  buffer->sungetc();
  return atEnd;
}

TextFileWriter::TextFileWriter(const std::filesystem::path& path, Mode mode) : path_(path) {
  errno = 0;
  out_.open(path, std::ios::binary | (mode == Mode::Append ? std::ios::app : std::ios::trunc));
  if (!out_) throw EInOutError("Cannot create file \"" + path.string() + "\". " + Reason());
}

void TextFileWriter::Write(std::string_view text) {
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  Check();
}

void TextFileWriter::WriteLine(std::string_view line) {
  Write(line);
  Write("\r\n");
}

void TextFileWriter::Close() {
  out_.flush();
  Check();
  out_.close();
  Check();
}

void TextFileWriter::Check() {
  if (!out_) throw EInOutError("Cannot write file \"" + path_.string() + "\". " + Reason());
}

}  // namespace dalu::rtl
