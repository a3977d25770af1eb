/*
 * Reads and edits an .INI file by parsing its whole text into a new IniDocument on each call, so
 * nothing is cached between calls. The read methods query that document and drop it. The write
 * methods hand an edit to Modify, which loads, edits, compares the text before and after, and
 * replaces the file only when they differ. Loading and saving both ask FileName for the path, so a
 * write lands on the spelling that is already on disk.
 */
#include "platform/profile/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/rtl/numbers.h"
#include "platform/rtl/program_dir.h"

namespace dalu::profile {
namespace {

// Writes `text` to a new file beside `target` and renames it over the
// target, so that a failure leaves the old file whole.
bool ReplaceFile(const std::filesystem::path& target, const std::string& text) {
  // The new file must be in the target's folder, because rename cannot cross file systems. mkstemp
  // overwrites the six X in place, so the string then holds the real name.
  std::string temporary = target.string() + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  struct stat old {};
  // mkstemp creates a file that only its owner can read or write, so the old permission bits are
  // copied; a target that does not exist yet gets 0644.
  const mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  bool written = fchmod(fd, mode) == 0;
  // write may accept fewer bytes than it was given, so each turn continues from done. An empty
  // text skips the loop and gives an empty file.
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  // close stands first in the condition so that the descriptor is released even after a failed
  // write, and its own error counts as a failure too.
  written = close(fd) == 0 && written;
  if (written && std::rename(temporary.c_str(), target.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

rtl::StringList ToList(const std::vector<std::string>& texts) {
  rtl::StringList list;
  for (const std::string& text : texts) list.Add(text);
  return list;
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

std::filesystem::path IniFile::FileName() const {
  const std::filesystem::path folder = path_.parent_path();
  const std::filesystem::path found =
      rtl::FindFileNoCase(folder.empty() ? "." : folder, path_.filename().string());
  // A bare file name was searched for in ".", and that substitute folder is dropped again here.
  return folder.empty() ? found.filename() : found;
}

IniDocument IniFile::Load() const {
  std::ifstream in(FileName(), std::ios::binary);
  if (!in) return IniDocument();
  std::ostringstream text;
  // An empty file sets the fail bit of the stream here, which does not matter because str() still
  // gives the empty text.
  text << in.rdbuf();
  return IniDocument(text.str());
}

bool IniFile::Modify(const std::function<void(IniDocument&)>& edit) {
  IniDocument document = Load();
  const std::string before = document.Text();
  edit(document);
  const std::string after = document.Text();
  // An edit that changes nothing leaves the file (or its absence) alone.
  return after == before || ReplaceFile(FileName(), after);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  return Load().Value(section, key).value_or(std::string(fallback));
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
  const auto value = Load().Value(section, key);
  return value ? rtl::StrToIntDef(*value, fallback) : fallback;
}

rtl::StringList IniFile::ReadSection(std::string_view section) const {
  return ToList(Load().KeyNames(section));
}

rtl::StringList IniFile::ReadSectionValues(std::string_view section) const {
  rtl::StringList lines;
  for (const KeyValue& entry : Load().Entries(section)) lines.Add(entry.key + "=" + entry.value);
  return lines;
}

rtl::StringList IniFile::ReadSections() const { return ToList(Load().SectionNames()); }

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  return Modify([&](IniDocument& document) { document.SetValue(section, key, value); });
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  return WriteString(section, key, std::to_string(value));
}

bool IniFile::EraseSection(std::string_view section) {
  return Modify([&](IniDocument& document) { document.EraseSection(section); });
}

bool IniFile::WriteSection(std::string_view section, std::span<const KeyValue> entries) {
  return Modify([&](IniDocument& document) { document.WriteSection(section, entries); });
}

}  // namespace dalu::profile
