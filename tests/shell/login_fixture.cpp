/*
 * Scripts the user and the controller for the login tests. Each show of the dialog consumes one
 * queued pass and records the fields it met. The fixture loads descriptions and a memory image
 * behind one fake link, which the models it makes share, and writes the secrets file that install
 * passwords are checked against.
 */
#include "tests/shell/login_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QByteArray>
#include <QCryptographicHash>

#include "shell/access_secrets.h"
#include "tests/parameters/description_fixture.h"
#include "tests/support/test_env.h"

namespace dalu::shell::test {

bool ScriptedView::ShowModal() {
  // Recorded before the pass is applied, so a test sees what the login put in the fields, not what
  // the script types.
  shown.push_back({userId, password});
  if (passes.empty()) {
    ADD_FAILURE() << "the login dialog was shown once more than the test expected";
    return false;
  }
  const DialogPass pass = passes.front();
  passes.pop_front();
  if (pass.userId) userId = *pass.userId;
  if (pass.password) password = *pass.password;
  if (pass.deviceIndex) selected = *pass.deviceIndex;
  return pass.ok;
}

uint32_t HookedDeviceLink::ReadValue(uint8_t node, uint32_t address) {
  // The hook is emptied before it runs, so it fires once and a read made inside it doesn't call it
  // again.
  if (onRead) std::exchange(onRead, nullptr)();
  return FakeDeviceLink::ReadValue(node, address);
}

LoginFixture::LoginFixture() {
  parameters::test::CopyDescriptions({"100KX04.INI", "KM00.INI"});
  link.LoadMemoryImage(parameters::test::Fixture("descriptions/100KX04.mem"));
  devices.Append(0x85, "Z100-KX left");
  devices.Append(0x01, "Z100-KX");
}

TPasswordLogin::Setup LoginFixture::LoginSetup() {
  return {[this](devicelink::ListBoxItems& list) { devices.AddNamesTo(list); },
          [this] {
            ++modelsMade;
            return std::make_unique<parameters::TDeviceServices>(link);
          },
          [](const std::string& text) { return TAccessSecrets::LoadInstalled().IsInstallPassword(text); }};
}

std::string LoginFixture::SaltedHash(const std::string& saltHex, const std::string& text) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // The salt is hashed as its decoded bytes, before the text, though the result shows it in hex.
  hash.addData(QByteArray::fromHex(QByteArray::fromStdString(saltHex)) + QByteArray::fromStdString(text));
  return saltHex + ":" + hash.result().toHex().toStdString();
}

void LoginFixture::WriteSecrets(bool withInstallPassword) {
  std::string text = "[Access]\r\n";
  if (withInstallPassword)
    text += "InstallPassword=" + SaltedHash("00112233445566778899aabbccddeeff", kInstallPassword) + "\r\n";
  text += "DeveloperCode=" + SaltedHash("0f1e2d3c4b5a69788796a5b4c3d2e1f0", kDeveloperCode) + "\r\n";
  const std::filesystem::path path = dalu::test::ProgramDir() / TAccessSecrets::kFileName;
  dalu::test::WriteFile(path, text);
  // Replaces the mode with 0644.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

}  // namespace dalu::shell::test
