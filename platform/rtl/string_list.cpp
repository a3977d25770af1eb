/*
 * Keeps a list of text lines within its two rules, the length limit and the index range. Lines
 * given one at a time pass through CutLine on their way in, while those read from a text or a file
 * arrive already cut by ReadTextLine. Every access by index goes through CheckIndex first.
 */
#include "platform/rtl/string_list.h"

#include <algorithm>
#include <sstream>

#include "platform/rtl/exception.h"
#include "platform/rtl/text_file.h"

namespace dalu::rtl {
namespace {

// Letters outside A to Z stay as they are, whatever the locale.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string CutLine(std::string_view line) {
  return std::string(line.substr(0, StringList::kMaxLineLength));
}

bool SameText(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

StringList::StringList(std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) Add(line);
}

void StringList::CheckIndex(int index, int limit) const {
  // The limit itself is refused, so Insert passes Count() + 1 to let a line go in behind the last.
  if (index < 0 || index >= limit) {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  }
}

const std::string& StringList::operator[](int index) const {
  CheckIndex(index, Count());
  return lines_[static_cast<std::size_t>(index)];
}

void StringList::Set(int index, std::string_view line) {
  CheckIndex(index, Count());
  lines_[static_cast<std::size_t>(index)] = CutLine(line);
}

void StringList::Add(std::string_view line) { lines_.push_back(CutLine(line)); }

void StringList::Insert(int index, std::string_view line) {
  CheckIndex(index, Count() + 1);
  lines_.insert(lines_.begin() + index, CutLine(line));
}

void StringList::Delete(int index) {
  CheckIndex(index, Count());
  lines_.erase(lines_.begin() + index);
}

int StringList::IndexOf(std::string_view line) const {
  const auto found = std::find_if(lines_.begin(), lines_.end(),
                                  [&](const std::string& each) { return SameText(each, line); });
  return found == lines_.end() ? -1 : static_cast<int>(found - lines_.begin());
}

std::string StringList::Text() const {
  std::string text;
  for (const std::string& line : lines_) text.append(line).append("\r\n");
  return text;
}

void StringList::SetText(std::string_view text) {
  // The stream takes its own copy before the list is cleared, so `text` may be a view of one of
  // the list's own lines.
  std::istringstream in{std::string(text)};
  lines_.clear();
  for (std::string line; ReadTextLine(in, line);) lines_.push_back(line);
}

void StringList::LoadFromFile(const std::filesystem::path& path) {
  // Opened before the clear: if the file cannot be opened, the list keeps its lines.
  TextFileReader reader(path);
  lines_.clear();
  for (std::string line; reader.ReadLine(line);) lines_.push_back(line);
}

void StringList::SaveToFile(const std::filesystem::path& path) const {
  TextFileWriter writer(path);
  for (const std::string& line : lines_) writer.WriteLine(line);
  // Closed here so that a failed last flush raises.
  writer.Close();
}

}  // namespace dalu::rtl
