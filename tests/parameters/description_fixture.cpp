#include "tests/parameters/description_fixture.h"

#include <stdexcept>

#include "tests/support/test_env.h"

namespace dalu::parameters::test {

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

TConfigReader ConfigLines(const std::string& text) {
  rtl::StringList lines;
  lines.SetText(text);
  return TConfigReader(std::move(lines));
}

}  // namespace dalu::parameters::test
