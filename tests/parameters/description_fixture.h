#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "parameters/configuration_file.h"
#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "tests/parameters/fake_device_link.h"

namespace dalu::parameters::test {

// The sections a description file must have, with nothing in them but what
// a test adds: classification and unit sections, and a parameter section
// with the records given.
std::string DescriptionText(const std::string& parameterRecords, const std::string& extra = "");

// Writes a description file into the program directory.
std::filesystem::path WriteDescription(const std::string& name, const std::string& text);

// Device services over a fake controller, with a factory loaded from a
// description text (online or file values) and the given access masks.
struct LoadedDescription {
  explicit LoadedDescription(const std::string& text,
                             uint8_t factoryType = TParameterFactory::ftOnlineValues,
                             uint16_t readMask = 0x0001, uint16_t writeMask = 0x0002);

  TParameter& Parameter(uint16_t id) const;

  FakeDeviceLink link;
  TDeviceServices services{link};
  std::unique_ptr<TParameterFactory> factory;
};

// The path of a fixture under tests/fixtures.
std::filesystem::path Fixture(const std::string& relative);

// Copies description files of tests/fixtures/descriptions into the program
// directory.
void CopyDescriptions(std::initializer_list<const char*> names);

// Rewrites a description in the program directory so that it saves the
// three login passwords, each readable at its own level and the levels
// above it (the user password at every level, the developer password at
// the developer level only), as a description may choose.
void MarkPasswordsSaveable(const std::string& name);

// The message of what the call raises; empty when it raises nothing.
template <typename Call>
std::string ErrorOf(Call call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// A configuration file's lines read from a text.
TConfigReader ConfigLines(const std::string& text);

}  // namespace dalu::parameters::test
