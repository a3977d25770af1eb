#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dalu::rtl {

// An ordered list of text lines, each at most 255 characters: a longer line
// is cut when it is stored. Telegrams, section contents and file lines travel
// in it. Indexes run from 0; an index outside the list raises
// EStringListError.
class StringList {
public:
  static constexpr std::size_t kMaxLineLength = 255;

  StringList() = default;
  StringList(std::initializer_list<std::string_view> lines);

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](int index) const;
  void Set(int index, std::string_view line);

  void Add(std::string_view line);
  void Insert(int index, std::string_view line);  // index == Count() appends
  void Delete(int index);
  void Clear() { lines_.clear(); }

  // The first line equal to `line` without regard to case, or -1.
  int IndexOf(std::string_view line) const;

  // Every line followed by CR LF.
  std::string Text() const;
  // Replaces the lines with those of `text` (read like a text file).
  void SetText(std::string_view text);

  // Raise EInOutError when the file cannot be read or written.
  void LoadFromFile(const std::filesystem::path& path);
  void SaveToFile(const std::filesystem::path& path) const;

  std::vector<std::string>::const_iterator begin() const { return lines_.begin(); }
  std::vector<std::string>::const_iterator end() const { return lines_.end(); }

  bool operator==(const StringList&) const = default;

private:
  void CheckIndex(int index, int limit) const;

  std::vector<std::string> lines_;
};

// `line` cut to the longest text a list holds.
std::string CutLine(std::string_view line);

// ASCII comparison without regard to case (the system's names are ASCII).
bool SameText(std::string_view a, std::string_view b);

}  // namespace dalu::rtl
