/*
 * Makes a directory refuse new files by clearing its write bits and taking the capabilities that
 * bypass them out of the effective set. The constructor records the mode before it changes
 * anything, and the destructor undoes both steps in reverse order. Linux keeps capabilities per
 * thread, so the object must be destroyed on the thread that built it.
 */
#include "tests/portsetup/read_only_dir.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace dalu::test {
namespace {

struct Capabilities {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
};

bool Get(Capabilities& capabilities) {
  return syscall(SYS_capget, &capabilities.header, capabilities.data) == 0;
}

bool Set(Capabilities& capabilities) {
  return syscall(SYS_capset, &capabilities.header, capabilities.data) == 0;
}

// Both capability numbers are below 32, so their bits lie in the first data word, data[0].
constexpr std::uint32_t kOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// Answers whether the override was in the effective set and is out now.
bool DropOverride() {
  Capabilities capabilities;
  // False here also keeps the destructor from raising a capability that was not effective before.
  if (!Get(capabilities) || (capabilities.data[0].effective & kOverride) == 0) return false;
  capabilities.data[0].effective &= ~kOverride;
  return Set(capabilities);
}

void RestoreOverride() {
  Capabilities capabilities;
  if (!Get(capabilities)) return;
  // The kernel refuses an effective bit that is not permitted, so the mask is cut down to the
  // permitted set first.
  capabilities.data[0].effective |= capabilities.data[0].permitted & kOverride;
  Set(capabilities);
}

}  // namespace

ReadOnlyDirectory::ReadOnlyDirectory(std::filesystem::path dir)
    : dir_(std::move(dir)), mode_(std::filesystem::status(dir_).permissions()) {
  using std::filesystem::perms;
  std::filesystem::permissions(dir_, perms::owner_write | perms::group_write | perms::others_write,
                               std::filesystem::perm_options::remove);
  overrideDropped_ = DropOverride();
}

ReadOnlyDirectory::~ReadOnlyDirectory() {
  if (overrideDropped_) RestoreOverride();
  // With an error code the call does not throw on a file system error, which in a destructor would
  // end the program.
  std::error_code ignored;
  std::filesystem::permissions(dir_, mode_, std::filesystem::perm_options::replace, ignored);
}

bool ReadOnlyDirectory::Holds() const {
  const std::filesystem::path probe = dir_ / "probe-of-a-read-only-directory";
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return true;
  close(fd);
  unlink(probe.c_str());
  return false;
}

}  // namespace dalu::test
