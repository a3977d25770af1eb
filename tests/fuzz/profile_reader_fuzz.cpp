// Any bytes as a settings file: reading never fails, the text comes back
// byte for byte, and writing one section changes no other section.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/profile/ini_document.h"
#include "platform/rtl/string_list.h"

namespace {

using dalu::profile::IniDocument;
using dalu::profile::KeyValue;

void Check(bool holds) {
  // abort() works with NDEBUG too, where an assert would vanish, so a broken rule ends the run as
  // a crash in any build.
  if (!holds) std::abort();
}

const std::vector<KeyValue> kPorts{{"Device2", "COM2"}, {"Device5", "COM5"}};

// Every section but `edited` reads the same in both documents.
void CheckOthersUnchanged(const IniDocument& before, const IniDocument& after,
                          std::string_view edited) {
  // Goes by the sections of before, so a section found only in after is not looked at. The edited
  // name is compared without regard to case.
  for (const std::string& name : before.SectionNames()) {
    if (!dalu::rtl::SameText(name, edited)) Check(before.Entries(name) == after.Entries(name));
  }
}

void CheckReads(const IniDocument& ini) {
  for (const std::string& name : ini.SectionNames()) {
    for (const KeyValue& entry : ini.Entries(name)) {
      Check(entry.value.size() <= dalu::rtl::StringList::kMaxLineLength);
      // A key may occur twice with different values, and one lookup cannot match both, so only its
      // presence is checked.
      Check(ini.Value(name, entry.key).has_value());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const IniDocument ini(text);
  Check(ini.Text() == text);
  CheckReads(ini);

  IniDocument written = ini;
  written.WriteSection("Devices", kPorts);
  // Written as "Devices" and read as "devices", so finding a section must ignore case.
  Check(written.Entries("devices") == kPorts);
  CheckOthersUnchanged(ini, written, "Devices");
  // Text the document has written itself must also survive being parsed again.
  Check(IniDocument(written.Text()).Text() == written.Text());

  IniDocument erased = written;
  // An empty list has to leave the section without keys; whether its header stays is not checked.
  erased.WriteSection("Devices", {});
  Check(erased.KeyNames("Devices").empty());
  // Compares with ini, not written, so both writes together must have left the other sections
  // alone.
  CheckOthersUnchanged(ini, erased, "Devices");

  IniDocument set = ini;
  set.SetValue("Paths", "Scripts", "scripts");
  Check(set.Value("paths", "scripts") == "scripts");
  CheckOthersUnchanged(ini, set, "Paths");
  return 0;
}
