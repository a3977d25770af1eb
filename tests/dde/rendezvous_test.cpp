/*
 * Checks where both ends look for a service's socket, and when they refuse the directory or the
 * file they find there. The tests steer this through DALU_DDE_DIR, which most of them expect to
 * name a usable directory at the start, and then change its mode, owner or path. For a refused
 * directory a shared helper tries both a registration and a connect and looks for the same reason
 * in each error.
 */
#include "platform/dde/rendezvous.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/dde/client.h"
#include "platform/dde/dde_error.h"
#include "platform/dde/server.h"
#include "tests/support/test_env.h"

namespace dalu::dde {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;

// The variable must be set: a path cannot be built from the null that getenv would return.
fs::path DdeDir() { return std::getenv("DALU_DDE_DIR"); }

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

// Both ends refuse the directory, each with the reason.
void ExpectRefusedByBothEnds(const std::string& reason) {
  try {
    Service service("REFUSED");
    ADD_FAILURE() << "service registered";
  } catch (const DdeError& error) {
    EXPECT_NE(error.Message().find(reason), std::string::npos) << error.Message();
  }
  ClientConversation client;
  ASSERT_TRUE(client.SetLink("REFUSED", "TOPIC"));
  EXPECT_FALSE(client.OpenLink());
  EXPECT_NE(client.LastError().find(reason), std::string::npos) << client.LastError();
}

TEST(Rendezvous, DirectoryFromTheEnvironmentInOrder) {
  // One variable is taken away at a time: the first is used as it stands, the second gets dalu-dde
  // appended, and with neither the user id goes into the name, as in /tmp/dalu-dde-1000 for user
  // 1000.
  setenv("DALU_DDE_DIR", "/somewhere/dde", 1);
  setenv("XDG_RUNTIME_DIR", "/run/user/77", 1);
  EXPECT_EQ(RendezvousDirPath(), "/somewhere/dde");
  unsetenv("DALU_DDE_DIR");
  EXPECT_EQ(RendezvousDirPath(), "/run/user/77/dalu-dde");
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(RendezvousDirPath(), "/tmp/dalu-dde-" + std::to_string(geteuid()));
}

TEST(Rendezvous, MissingDirectoryIsCreatedPrivate) {
  const fs::path fresh = test::TestRoot() / "fresh";
  setenv("DALU_DDE_DIR", fresh.c_str(), 1);
  Service service("Fresh");
  // The mask drops the file type but keeps the set-id and sticky bits, so any extra bit fails the
  // check.
  EXPECT_EQ(ModeOf(fresh) & 07777, 0700u);
  EXPECT_TRUE(S_ISSOCK(ModeOf(fresh / "FRESH")));
}

TEST(Rendezvous, GroupOrOthersAccessIsRefused) {
  for (const mode_t mode : {0750, 0701, 0770, 0777}) {
    ASSERT_EQ(chmod(DdeDir().c_str(), mode), 0);
    ExpectRefusedByBothEnds("open to other users");
  }
}

TEST(Rendezvous, ForeignOwnerIsRefused) {
  // Asking for the next user id as owner makes the test's own directory look foreign, which works
  // without root.
  EXPECT_THROW(VerifyRendezvousDir(DdeDir(), geteuid() + 1), DdeError);
  if (geteuid() != 0) GTEST_SKIP() << "handing the directory to another user needs root";
  ASSERT_EQ(chown(DdeDir().c_str(), kOtherUser, kOtherUser), 0);
  ExpectRefusedByBothEnds("belongs to another user");
}

TEST(Rendezvous, SymbolicLinkIsRefused) {
  const fs::path link = test::TestRoot() / "linked";
  fs::create_directory_symlink(DdeDir(), link);
  setenv("DALU_DDE_DIR", link.c_str(), 1);
  ExpectRefusedByBothEnds("not a directory");
}

TEST(Rendezvous, PathTooLongForASocketIsRefused) {
  // The 120 letters alone exceed sun_path, which holds 108 bytes on Linux.
  const fs::path deep = test::TestRoot() / std::string(120, 'd');
  setenv("DALU_DDE_DIR", deep.c_str(), 1);
  EXPECT_THROW(Service("LONG"), DdeError);
}

TEST(Rendezvous, StaleSocketIsReplaced) {
  // A socket file that nobody listens on, as a crashed service leaves it.
  const fs::path stale = DdeDir() / "STALE";
  // Bound but never listening, and close does not remove the file, so a connect finds nobody.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, stale.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
  ASSERT_TRUE(fs::exists(stale));

  Service service("stale");
  ServerConversation topic(service, "T");
  ClientConversation client;
  ASSERT_TRUE(client.SetLink("STALE", "T"));
  EXPECT_TRUE(client.OpenLink()) << client.LastError();
}

TEST(Rendezvous, LiveServiceOrAForeignFileIsNotReplaced) {
  Service live("LIVE");
  EXPECT_THROW(Service("live"), DdeError);
  // The name plain folds to PLAIN, the path of this file, which the service must neither replace
  // nor change.
  test::WriteFile(DdeDir() / "PLAIN", "not a socket");
  EXPECT_THROW(Service("plain"), DdeError);
  EXPECT_EQ(test::ReadFile(DdeDir() / "PLAIN"), "not a socket");
}

TEST(Rendezvous, SocketIsRemovedWhenTheServiceEnds) {
  { Service service("Gone"); }
  EXPECT_FALSE(fs::exists(DdeDir() / "GONE"));
  ClientConversation client;
  ASSERT_TRUE(client.SetLink("GONE", "T"));
  EXPECT_FALSE(client.OpenLink());
}

TEST(Rendezvous, InvalidServiceNameIsRefusedByBothEnds) {
  for (const char* name : {"", "../evil", "a b", "x.y"}) {
    EXPECT_THROW(Service{name}, DdeError) << name;
    ClientConversation client;
    EXPECT_FALSE(client.SetLink(name, "T")) << name;
    EXPECT_FALSE(client.OpenLink());
  }
  // Counts the entries: a refused name must leave no file, so the directory has to be empty
  // beforehand.
  EXPECT_EQ(std::distance(fs::directory_iterator(DdeDir()), fs::directory_iterator()), 0);
}

}  // namespace
}  // namespace dalu::dde
