#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dalu::profile {

struct KeyValue {
  std::string key;
  std::string value;
  bool operator==(const KeyValue&) const = default;
};

// The text of an .INI file, read and edited the way the platform's profile
// functions do it:
// - a line "[name]" opens a section; a line "key=value" inside a section is
//   an entry; blank lines, lines starting with ";" and any other line are
//   ignored (and kept as they are);
// - section and key names are trimmed and matched without regard to case;
//   the first match wins;
// - values are trimmed and cut at 255 characters;
// - an edit changes only the lines it is about: every other byte of the text
//   stays as it was. Lines that an edit writes end with CR LF.
class IniDocument {
public:
  explicit IniDocument(std::string_view text = {});

  std::string Text() const;

  // The names of the sections in file order (each as spelt in the file).
  std::vector<std::string> SectionNames() const;
  // The keys of the first section of that name, in file order, duplicates
  // kept; empty when there is no such section.
  std::vector<std::string> KeyNames(std::string_view section) const;
  // Every entry of that section in file order, each with its own value.
  std::vector<KeyValue> Entries(std::string_view section) const;
  // The value of the first matching key of the first matching section.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // Replaces the first matching entry, or adds the entry at the end of the
  // section, or appends the section with the entry at the end of the text.
  void SetValue(std::string_view section, std::string_view key, std::string_view value);
  // Removes every section of that name with all its lines.
  void EraseSection(std::string_view section);
  // The section holds exactly `entries` afterwards: written in the place of
  // its first occurrence (keeping its header line; other occurrences go), or
  // appended at the end. No entries: the section is removed.
  void WriteSection(std::string_view section, std::span<const KeyValue> entries);

private:
  struct Line {
    std::string text;        // without its end of line
    std::string terminator;  // "\r\n", "\n" or "" for a last line without one
  };
  // Lines [header, end) of one section; the body runs from header + 1.
  struct Span {
    std::size_t header;
    std::size_t end;
  };

  std::vector<Span> Sections(std::string_view name) const;
  std::optional<Span> FirstSection(std::string_view name) const;
  // Where lines added to a section go: after its last line that is not blank.
  std::size_t AppendPoint(const Span& span) const;
  void EraseLines(std::size_t begin, std::size_t end);
  void InsertLines(std::size_t at, const std::vector<std::string>& texts);
  void AppendSection(std::string_view section, std::span<const KeyValue> entries);

  std::vector<Line> lines_;
};

}  // namespace dalu::profile
