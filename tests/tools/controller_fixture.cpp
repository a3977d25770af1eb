/*
 * Writes TEST04.INI from the pieces that a test supplies, then opens device 1 with that
 * description over the fake link.
 */
#include "tests/tools/controller_fixture.h"

#include "platform/rtl/format.h"
#include "tests/parameters/description_fixture.h"

namespace dalu::tools::test {

OpenController::OpenController(const std::string& records, const std::string& units, const std::string& appErrors,
                               std::uint16_t readMask, std::uint16_t writeMask) {
  // Each piece that is not empty must end with a newline, or the #END after it would join its last
  // line.
  parameters::test::WriteDescription("TEST04.INI", "#CLASSIFICATION\nAll,0,0,0,0,0,*.cfg,Configuration\n#END\n"
                                                   "#UNIT\n" + units + "#END\n#PARAMETER\n" + records +
                                                   "#END\n#APP_ERRORS\n" + appErrors + "#END\n");
  services.SetTreeName("TEST04.INI");
  services.OpenDevice(1);
  services.SetAccessMasks(readMask, writeMask);
}

std::string Record(std::uint16_t id, std::uint32_t address, int type, int unit, std::uint16_t flags,
                   std::uint16_t low, std::uint16_t high, int next, const std::string& name) {
  // Record(0x10, 0x1234, 16, 0, 1, 0, 0x20, -1, "Speed") gives
  // "$10,-,$1234,0,16,0,$1,0,0,$0,$20,0,-1,Speed".
  return rtl::Format("$%x,-,$%x,0,%d,%d,$%x,0,0,$%x,$%x,0,%d,", id, address, type, unit, flags, low, high, next) +
         name + "\n";
}

}  // namespace dalu::tools::test
