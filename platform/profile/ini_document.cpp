/*
 * Holds an INI text as a list of lines, each with its own terminator, so that text which is not
 * edited comes back unchanged, comments and blank lines included. Nothing is indexed: lookups
 * parse the lines again on each call and find sections as ranges of line numbers. Such a range
 * holds only until lines are inserted or erased before or inside it, which is why edits run from
 * the back or work on the first section last. Reads and SetValue use the first section of a name,
 * while EraseSection and WriteSection deal with all of them.
 */
#include "platform/profile/ini_document.h"

#include "platform/rtl/string_list.h"

namespace dalu::profile {
namespace {

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsBlank(std::string_view text) { return Trim(text).empty(); }

// Other covers blank lines, comments and lines without a usable key; they stay in the document but
// lookups pass over them.
enum class Kind { Other, Header, Entry };

// The views point into the parsed line and are valid only while that text is unchanged.
struct ParsedLine {
  Kind kind = Kind::Other;
  std::string_view name;  // section name or key
  std::string_view value;
};

ParsedLine Parse(std::string_view text) {
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty() || trimmed.front() == ';') return {};
  if (trimmed.front() == '[') {
    const std::size_t close = trimmed.find(']');
    // The name starts after the bracket, so its length is close - 1: in "[Ports]" close is 6 and
    // the length 5. Without a closing bracket the rest of the line is the name, and text after the
    // bracket is ignored.
    const std::size_t length = close == std::string_view::npos ? std::string_view::npos : close - 1;
    return {Kind::Header, Trim(trimmed.substr(1, length)), {}};
  }
  // Only the first equals sign splits the line, so "a=b=c" has the key "a" and the value "b=c".
  const std::size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return {};
  const std::string_view key = Trim(trimmed.substr(0, equals));
  if (key.empty()) return {};
  return {Kind::Entry, key, Trim(trimmed.substr(equals + 1))};
}

// A line break inside a name or value would make lines of its own.
std::string_view OneLine(std::string_view text) {
  // Without a line break the search gives npos, and substr then keeps the whole text.
  return text.substr(0, text.find_first_of("\r\n"));
}

std::string EntryLine(std::string_view key, std::string_view value) {
  return std::string(OneLine(key)) + "=" + std::string(OneLine(value));
}

std::string HeaderLine(std::string_view section) {
  return "[" + std::string(OneLine(section)) + "]";
}

}  // namespace

// "a\r\nb" becomes the line "a" ended by "\r\n" and the line "b" with no terminator. A final line
// feed does not add an empty line after it.
IniDocument::IniDocument(std::string_view text) {
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    Line line;
    if (lf == std::string_view::npos) {
      line.text = std::string(text);
      text = {};
    } else {
      line.text = std::string(text.substr(0, lf));
      line.terminator = "\n";
      text.remove_prefix(lf + 1);
    }
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.terminator.insert(0, "\r");
    }
    lines_.push_back(std::move(line));
  }
}

std::string IniDocument::Text() const {
  std::string text;
  for (const Line& line : lines_) text.append(line.text).append(line.terminator);
  return text;
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    const ParsedLine parsed = Parse(line.text);
    if (parsed.kind == Kind::Header) names.emplace_back(parsed.name);
  }
  return names;
}

// A span runs from its header up to, but not including, the next header of whatever name. With the
// lines [A], x=1, [B], [A] the name A gives the spans 0 to 2 and 3 to 4.
std::vector<IniDocument::Span> IniDocument::Sections(std::string_view name) const {
  std::vector<Span> spans;
  bool inside = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const ParsedLine parsed = Parse(lines_[i].text);
    if (parsed.kind != Kind::Header) continue;
    if (inside) spans.back().end = i;
    inside = rtl::SameText(parsed.name, name);
    // The end is provisional: it stays at the end of the document unless a later header cuts it
    // short.
    if (inside) spans.push_back({i, lines_.size()});
  }
  return spans;
}

std::optional<IniDocument::Span> IniDocument::FirstSection(std::string_view name) const {
  const std::vector<Span> spans = Sections(name);
  if (spans.empty()) return std::nullopt;
  return spans.front();
}

void IniDocument::EraseLines(std::size_t begin, std::size_t end) {
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(begin),
               lines_.begin() + static_cast<std::ptrdiff_t>(end));
}

// Repeated keys are all returned, in document order.
std::vector<KeyValue> IniDocument::Entries(std::string_view section) const {
  std::vector<KeyValue> entries;
  const auto span = FirstSection(section);
  if (!span) return entries;
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    const ParsedLine parsed = Parse(lines_[i].text);
    if (parsed.kind == Kind::Entry) {
      entries.push_back({std::string(parsed.name), rtl::CutLine(parsed.value)});
    }
  }
  return entries;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> keys;
  for (KeyValue& entry : Entries(section)) keys.push_back(std::move(entry.key));
  return keys;
}

// The first of repeated keys wins. A missing key gives nullopt, which keeps it apart from a key
// with an empty value.
std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view key) const {
  for (const KeyValue& entry : Entries(section)) {
    if (rtl::SameText(entry.key, key)) return entry.value;
  }
  return std::nullopt;
}

// Finds the place after the section's last line that is not blank, so new entries go before the
// blank lines that part it from the next section. With the header at 0, an entry at 1, blanks at 2
// and 3 and the end at 4, the result is 2.
std::size_t IniDocument::AppendPoint(const Span& span) const {
  std::size_t point = span.header + 1;
  for (std::size_t i = point; i < span.end; ++i) {
    if (!IsBlank(lines_[i].text)) point = i + 1;
  }
  return point;
}

void IniDocument::InsertLines(std::size_t at, const std::vector<std::string>& texts) {
  // A last line without a line feed would run together with the first inserted one, so it is given
  // a terminator first.
  if (at > 0 && !lines_[at - 1].terminator.ends_with('\n')) lines_[at - 1].terminator = "\r\n";
  std::vector<Line> added;
  for (const std::string& text : texts) added.push_back({text, "\r\n"});
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

void IniDocument::AppendSection(std::string_view section, std::span<const KeyValue> entries) {
  std::vector<std::string> texts;
  // An empty text makes a blank line that sets the new section off from what comes before it.
  if (!lines_.empty() && !IsBlank(lines_.back().text)) texts.emplace_back();
  texts.push_back(HeaderLine(section));
  for (const KeyValue& entry : entries) texts.push_back(EntryLine(entry.key, entry.value));
  InsertLines(lines_.size(), texts);
}

void IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  const auto span = FirstSection(section);
  if (!span) {
    const KeyValue entry{std::string(key), std::string(value)};
    AppendSection(section, std::span(&entry, 1));
    return;
  }
  for (std::size_t i = span->header + 1; i < span->end; ++i) {
    const ParsedLine parsed = Parse(lines_[i].text);
    if (parsed.kind == Kind::Entry && rtl::SameText(parsed.name, key)) {
      // The whole line is rebuilt, so the key takes the caller's spelling and any spaces around
      // the equals sign go. The terminator stays as it was.
      lines_[i].text = EntryLine(key, value);
      return;
    }
  }
  InsertLines(AppendPoint(*span), {EntryLine(key, value)});
}

void IniDocument::EraseSection(std::string_view section) {
  const std::vector<Span> spans = Sections(section);
  // Erased from the last to the first, so that the line numbers of the remaining spans stay right.
  for (auto span = spans.rbegin(); span != spans.rend(); ++span)
    EraseLines(span->header, span->end);
}

void IniDocument::WriteSection(std::string_view section, std::span<const KeyValue> entries) {
  const std::vector<Span> spans = Sections(section);
  // No entries means that the sections of this name are removed; entries without an existing
  // section make a new one at the end.
  if (entries.empty() || spans.empty()) {
    EraseSection(section);
    if (!entries.empty()) AppendSection(section, entries);
    return;
  }
  // Entries are read from the first section only, so the later ones are dropped and the first
  // keeps its place and its header line.
  for (std::size_t later = spans.size() - 1; later > 0; --later)
    EraseLines(spans[later].header, spans[later].end);
  // The body goes up to its last line that is not blank; the blank lines
  // that part it from the next section stay.
  const Span& first = spans.front();
  EraseLines(first.header + 1, AppendPoint(first));
  std::vector<std::string> texts;
  for (const KeyValue& entry : entries) texts.push_back(EntryLine(entry.key, entry.value));
  InsertLines(first.header + 1, texts);
}

}  // namespace dalu::profile
