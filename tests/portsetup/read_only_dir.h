#pragma once

#include <filesystem>
#include <sys/types.h>

namespace dalu::test {

// While it lives, nobody in this thread can create, rename or remove files
// in the directory: its write bits are cleared, and for root the override of
// file permissions is taken out of the thread's effective capabilities (root
// writes into any directory otherwise). Both come back when it goes.
class ReadOnlyDirectory {
public:
  explicit ReadOnlyDirectory(std::filesystem::path dir);
  ~ReadOnlyDirectory();
  ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
  ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;

  // Whether a file really cannot be made in the directory now.
  bool Holds() const;

private:
  std::filesystem::path dir_;
  std::filesystem::perms mode_;
  bool overrideDropped_ = false;
};

}  // namespace dalu::test
