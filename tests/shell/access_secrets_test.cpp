// The installation's secrets: what scripts/set-secret writes is what the
// program accepts, and a file or key that cannot be trusted grants nothing.

#include "shell/access_secrets.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QByteArray>

#include "tests/shell/login_fixture.h"
#include "tests/support/test_env.h"

namespace dalu::shell {
namespace {

namespace fs = std::filesystem;

fs::path SecretsFile() { return dalu::test::ProgramDir() / TAccessSecrets::kFileName; }

// Pipes the secret into the tool's standard input and returns the shell's status, which is that of
// the script as the last command of the pipe; 0 means success. Secret and paths stand in single
// quotes, so they must not contain one.
int SetSecret(const std::string& kind, const std::string& secret) {
  const std::string command = "printf '%s\\n' '" + secret + "' | python3 '" +
                              (dalu::test::SourceDir() / "scripts" / "set-secret").string() + "' " + kind + " '" +
                              dalu::test::ProgramDir().string() + "' >/dev/null 2>&1";
  return std::system(command.c_str());
}

TEST(AccessSecrets, TheToolWritesKeysThatMatchOnlyTheirSecret) {
  // Starts from a file with a comment and a foreign section, which the tool has to keep unchanged
  // ahead of its own section.
  dalu::test::WriteFile(SecretsFile(), "; the installation's secrets\r\n[Other]\r\nKey=1\r\n");
  ASSERT_EQ(SetSecret("install", "k9z"), 0);
  TAccessSecrets secrets = TAccessSecrets::LoadInstalled();
  EXPECT_TRUE(secrets.IsInstallPassword("k9z"));
  EXPECT_FALSE(secrets.IsDeveloperCode("k9z"));

  ASSERT_EQ(SetSecret("developer", "Dev-Code"), 0);
  // Setting the same kind again replaces the earlier secret, while the developer code set in
  // between stays valid.
  ASSERT_EQ(SetSecret("install", "q-7"), 0);
  secrets = TAccessSecrets::LoadInstalled();
  // The replaced secret and near misses of the new one: other case, a trailing space, nothing, and
  // a missing last character.
  for (const std::string text : {"k9z", "Q-7", "q-7 ", "", "q-"}) EXPECT_FALSE(secrets.IsInstallPassword(text)) << text;
  EXPECT_TRUE(secrets.IsInstallPassword("q-7"));
  EXPECT_TRUE(secrets.IsDeveloperCode("Dev-Code"));
  EXPECT_FALSE(secrets.IsDeveloperCode("dev-code"));

  const std::string text = dalu::test::ReadFile(SecretsFile());
  EXPECT_TRUE(text.starts_with("; the installation's secrets\r\n[Other]\r\nKey=1\r\n[Access]\r\n")) << text;
  // Neither secret may appear in the file in clear text.
  EXPECT_EQ(text.find("q-7"), std::string::npos);
  EXPECT_EQ(text.find("Dev-Code"), std::string::npos);
  EXPECT_EQ(fs::status(SecretsFile()).permissions() & (fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);
}

// The install password accepted elsewhere has three characters and the developer code eight; four,
// seven and none are refused. A refusal must not create the file either.
TEST(AccessSecrets, TheToolRefusesASecretOfTheWrongLength) {
  EXPECT_NE(SetSecret("install", "abcd"), 0);
  EXPECT_NE(SetSecret("developer", "Dev-202"), 0);
  EXPECT_NE(SetSecret("install", ""), 0);
  EXPECT_FALSE(fs::exists(SecretsFile()));
}

TEST(AccessSecrets, AnUntrustedFileOrKeyGrantsNothing) {
  // The stored value is a salt, a colon and the hash. The hash is cut out so that the cases can
  // join it to a missing or malformed salt, or shorten it.
  const std::string good = test::LoginFixture::SaltedHash("a1b2c3d4", "k9z");
  const std::string hash = good.substr(good.find(':') + 1);
  // Each row gives a file text and the permissions added to the owner's read and write. Only the
  // first two rows match; every other row changes a single thing, so a failure points to one rule.
  const struct {
    std::string name;
    std::string text;
    fs::perms extra;
    bool matches;
  } cases[] = {
      {"trusted", "[Access]\r\nInstallPassword=" + good + "\r\n", fs::perms::none, true},
      {"section and key in any case, hash in capitals", "[ACCESS]\r\ninstallpassword = a1b2c3d4:" + 
           QByteArray::fromStdString(hash).toUpper().toStdString() + "\r\n", fs::perms::none, true},
      {"group may write", "[Access]\r\nInstallPassword=" + good + "\r\n", fs::perms::group_write, false},
      {"others may write", "[Access]\r\nInstallPassword=" + good + "\r\n", fs::perms::others_write, false},
      {"another section", "[Defaults]\r\nInstallPassword=" + good + "\r\n", fs::perms::none, false},
      {"empty value", "[Access]\r\nInstallPassword=\r\n", fs::perms::none, false},
      {"no salt", "[Access]\r\nInstallPassword=:" + hash + "\r\n", fs::perms::none, false},
      {"no colon", "[Access]\r\nInstallPassword=" + hash + "\r\n", fs::perms::none, false},
      {"salt not hexadecimal", "[Access]\r\nInstallPassword=a1b2c3dx:" + hash + "\r\n", fs::perms::none, false},
      {"short hash", "[Access]\r\nInstallPassword=a1b2c3d4:" + hash.substr(2) + "\r\n", fs::perms::none, false},
      {"clear text", "[Access]\r\nInstallPassword=k9z\r\n", fs::perms::none, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dalu::test::WriteFile(SecretsFile(), c.text);
    // Set after the write and replacing the whole mode, so the result does not depend on the umask
    // or on the previous row.
    fs::permissions(SecretsFile(), fs::perms::owner_read | fs::perms::owner_write | c.extra);
    const TAccessSecrets secrets = TAccessSecrets::LoadInstalled();
    EXPECT_EQ(secrets.IsInstallPassword("k9z"), c.matches);
    // Neither an empty password nor the right password used as a developer code may pass, whatever
    // the row contains.
    EXPECT_FALSE(secrets.IsInstallPassword(""));
    EXPECT_FALSE(secrets.IsDeveloperCode("k9z"));
  }
  // Without a file, loading still gives an object, and it accepts nothing.
  fs::remove(SecretsFile());
  EXPECT_FALSE(TAccessSecrets::LoadInstalled().IsInstallPassword(""));
}

}  // namespace
}  // namespace dalu::shell
