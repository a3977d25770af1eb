/*
 * Prepares a fake link whose tree records name a drive type and release, writes the matching
 * description with four parameters and only then opens device 1.
 */
#include "tests/tools/described_controller.h"

#include "tests/parameters/description_fixture.h"

namespace dalu::tools::test {
namespace {

constexpr uint16_t kDriveTypeRecord = 23;
constexpr uint16_t kReleaseRecord = 24;
constexpr uint16_t kEndRecord = 0xFFFF;

}  // namespace

DescribedController::DescribedController() {
  // Drive type 1, release 4: the description 100KX04.INI.
  link.PutTreeRecords({{kDriveTypeRecord, 1}, {kReleaseRecord, 4}, {kEndRecord, 0}});
  // The first field is the parameter's number in decimal: 49219 is 0xC043. The field before the
  // name holds the position of the next record, counted from 0; -1 ends the chain.
  parameters::test::WriteDescription("100KX04.INI", parameters::test::DescriptionText(
                                                        "49219,x,$1234,0,16,0,0,0,0,0,0,0,1,Velocity\n"
                                                        "49220,x,$1236,0,17,0,0,0,0,0,0,0,2,Offset\n"
                                                        "49221,x,$1238,0,48,0,0,0,0,0,0,0,3,Flags\n"
                                                        "49222,x,$1240,0,32,0,0,0,0,0,0,0,-1,Label\n"));
  services.OpenDevice(1);
}

}  // namespace dalu::tools::test
