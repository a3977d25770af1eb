/*
 * Checks the rules for service names, which are folded to upper case or refused, for topics, which
 * are compared without regard to case, and for the module name.
 */
#include "platform/dde/names.h"

#include <gtest/gtest.h>

namespace dalu::dde {
namespace {

TEST(ServiceName, ValidNamesFoldToUpperCase) {
  const struct {
    const char* name;
    const char* canonical;
  } cases[] = {
      {"DALUSERV", "DALUSERV"},
      {"cordalu", "CORDALU"},
      {"a", "A"},
      {"Dde_peer-2", "DDE_PEER-2"},
      {"0123456789012345678901234567890123456789012345678901234567890123",
       "0123456789012345678901234567890123456789012345678901234567890123"},
  };
  for (const auto& c : cases) EXPECT_EQ(CanonicalServiceName(c.name), c.canonical) << c.name;
}

TEST(ServiceName, EverythingElseIsRefused) {
  // 65 characters is one more than the longest name accepted above. The explicit length 5 keeps
  // the NUL and the x after it in the string.
  const std::string cases[] = {
      "",      std::string(65, 'A'),     "a/b",          "..",    ".", "daluserv.exe", "with space",
      "tab\t", std::string("nul\0x", 5), "\xC3\x84rger", "~home",
  };
  for (const auto& name : cases) EXPECT_FALSE(CanonicalServiceName(name)) << name;
}

TEST(Topic, MatchedWithoutRegardToCase) {
  EXPECT_TRUE(SameTopic("ClientPort", "CLIENTPORT"));
  EXPECT_TRUE(SameTopic("SRVPORT12", "srvport12"));
  EXPECT_FALSE(SameTopic("SRVPORT1", "SRVPORT12"));
  EXPECT_TRUE(IsValidTopic(std::string(255, 'T')));
  EXPECT_FALSE(IsValidTopic(std::string(256, 'T')));
  EXPECT_FALSE(IsValidTopic(""));
  EXPECT_FALSE(IsValidTopic(std::string("a\0b", 3)));
}

// Ties the test to its build: the executable has to be named dde_tests.
TEST(ModuleName, IsTheExecutableWithoutDirectory) { EXPECT_EQ(ModuleName(), "dde_tests"); }

}  // namespace
}  // namespace dalu::dde
