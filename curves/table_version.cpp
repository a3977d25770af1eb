/*
 * Decides which table version a drive accepts on reading and which one is written, after raising
 * old versions to suit the drive's table format.
 */
#include "curves/table_version.h"

namespace dalu::curves {

namespace {

// Old tables without a version of their own take the drive's.
int Upgrade(int version, int tableFormat) {
  if (version == 0 && tableFormat == 3) return 1;
  if (version == 0 && tableFormat == 4) return 2;
  // Format 4 lifts both 0 and 1 to 2, so version 1 is accepted unchanged with formats other than
  // 4.
  if (version == 1 && tableFormat == 4) return 2;
  return version;
}

}  // namespace

std::optional<int> TextFileTableVersion(int versionRead, int tableFormat) {
  const int version = Upgrade(versionRead, tableFormat);
  if (version == 1) return version;
  if ((version == 2 || version == 3) && tableFormat == 4) return version;
  return std::nullopt;
}

std::optional<int> FlashTableVersion(int versionRead, int tableFormat) {
  const int version = Upgrade(versionRead, tableFormat);
  if (version == 0 || version == 1) return version;
  // Unlike a text file, flash may also hold version 0, and version 2 is refused just for format 3.
  if (version == 2 && tableFormat != 3) return version;
  return std::nullopt;
}

int WrittenTableVersion(int version, int tableFormat) { return tableFormat == 3 ? 1 : version; }

}  // namespace dalu::curves
