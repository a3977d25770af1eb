/*
 * Builds the description files, loaded factories and configuration readers that the parameter
 * tests work on. Texts are written into the program directory and loaded from there by a real
 * TParameterFactory, whose device services run over a fake link. Helpers that find their input
 * incomplete throw std::logic_error, so a broken setup is not mistaken for a result.
 */
#include "tests/parameters/description_fixture.h"

#include <map>
#include <stdexcept>

#include "tests/support/test_env.h"

namespace dalu::parameters::test {

// #END follows the records directly, so parameterRecords must end with a newline unless it is
// empty.
std::string DescriptionText(const std::string& parameterRecords, const std::string& extra) {
  return "#CLASSIFICATION\nAll,0,0,0,0,0,*.cfg,Configuration\n#END\n"
         "#UNIT\n#END\n"
         "#PARAMETER\n" +
         parameterRecords + "#END\n" + extra;
}

std::filesystem::path WriteDescription(const std::string& name, const std::string& text) {
  const std::filesystem::path path = dalu::test::ProgramDir() / name;
  dalu::test::WriteFile(path, text);
  return path;
}

LoadedDescription::LoadedDescription(const std::string& text, uint8_t factoryType,
                                     uint16_t readMask, uint16_t writeMask) {
  services.SetPortOpen(1);
  services.SetAccessMasks(readMask, writeMask);
  factory = std::make_unique<TParameterFactory>(services);
  // Every text goes to the same file name, so the file on disk belongs to the description written
  // last.
  factory->Load(WriteDescription("TEST04.INI", text), factoryType);
}

TParameter& LoadedDescription::Parameter(uint16_t id) const {
  TParameter* parameter = factory->FindParameter(id);
  if (parameter == nullptr) throw std::logic_error("no parameter " + std::to_string(id));
  return *parameter;
}

std::filesystem::path Fixture(const std::string& relative) {
  return dalu::test::SourceDir() / "tests" / "fixtures" / relative;
}

void CopyDescriptions(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    std::filesystem::copy_file(Fixture(std::string("descriptions/") + name),
                               dalu::test::ProgramDir() / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

namespace {

// A #PARAMETER record with its flag word (the seventh field) replaced.
std::string WithFlags(const std::string& record, const std::string& flags) {
  size_t start = 0;
  // After six commas start is at the seventh field: in "1,x,0,0,16,0,3,0" it is 13, the position
  // of the 3. The record must have a comma after that field too, since the tail is copied from
  // there.
  for (int field = 0; field < 6; ++field) start = record.find(',', start) + 1;
  return record.substr(0, start) + flags + record.substr(record.find(',', start));
}

}  // namespace

void MarkPasswordsSaveable(const std::string& name) {
  const std::map<std::string, std::string> flagsById = {
      {"$C043", "$33F"}, {"$C044", "$33C"}, {"$C045", "$330"}};
  const std::filesystem::path path = dalu::test::ProgramDir() / name;
  rtl::StringList lines;
  lines.LoadFromFile(path);
  size_t marked = 0;
  for (int i = 0; i < lines.Count(); ++i) {
    // The id is the text before the first comma; a line without a comma is looked up whole and
    // matches nothing.
    const auto flags = flagsById.find(lines[i].substr(0, lines[i].find(',')));
    if (flags == flagsById.end()) continue;
    lines.Set(i, WithFlags(lines[i], flags->second));
    ++marked;
  }
  // The check comes before saving, so a description that lacks a password is left unchanged on
  // disk.
  if (marked != flagsById.size()) throw std::logic_error(name + " lacks a password");
  lines.SaveToFile(path);
}

TConfigReader ConfigLines(const std::string& text) {
  rtl::StringList lines;
  lines.SetText(text);
  return TConfigReader(std::move(lines));
}

}  // namespace dalu::parameters::test
