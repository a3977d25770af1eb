/*
 * Builds the two things the curve tests start from: a table of a given shape, and a controller
 * made of a fake link and parameter descriptions. The constructor writes the description text
 * first, then fills the link, and opens the device last, when both are in place.
 */
#include "tests/curves/multi_fixture.h"

#include "tests/parameters/description_fixture.h"

namespace dalu::curves::test {

TMulti MakeTable(const std::vector<int>& driveTypes, int states) {
  TMulti table;
  table.SetColumnCount(static_cast<int>(driveTypes.size()));
  table.SetStateCount(states);
  // SetColumnCount gives added columns port 0 and drive type 0, so both are set here.
  for (int col = 0; col < static_cast<int>(driveTypes.size()); ++col) {
    table.Headers().SetPort(col, 1);
    table.Headers().SetDriveType(col, driveTypes[col]);
  }
  return table;
}

TestController::TestController(const std::string& product, int tableFormat, bool withPosition) {
  std::string records =
      "24,x,$300,0,16,0,$103,0,0,0,0,0,1,Table format\n"
      "3,x,$310,0,32,0,$103,0,0,0,0,0,2,Serial number\n"
      "4,x,$320,0,32,0,$103,0,0,0,0,0,3,Hardware version\n"
      "5,x,$330,0,32,0,$103,0,0,0,0,0,4,Application tree\n"
      "$16,x,$350,0,32,0,$103,0,0,0,0,0,5,Product\n"
      "$8000,x,$340,$40,16,0,$103,0,0,0,0,$21,6,Motor kind A\n"
      "$8400,x,$342,$48,16,0,$103,0,0,0,0,$21,7,Motor kind B\n";
  // The last record has -1 in the field where the others count up, so drive A's position record
  // must end the list when drive B's is left out.
  records += withPosition ? "$8104,x,$344,$44,16,0,$103,0,0,0,0,$21,8,Actual position A\n"
                            "$8504,x,$346,$4C,16,0,$103,0,0,0,0,$21,-1,Actual position B\n"
                          : "$8104,x,$344,$44,16,0,$103,0,0,0,0,$21,-1,Actual position A\n";
  parameters::test::WriteDescription("400KX04.INI", parameters::test::DescriptionText(records));
  link.Put(kTableFormat, static_cast<std::uint32_t>(tableFormat));
  link.PutText(kSerialNumber, "SN 12");
  link.PutText(kHardware, "");
  link.PutText(0x200330, "KM/motor");
  link.PutText(0x200350, product);
  link.SetProgramRunning(true);
  services.SetTreeName("400KX04.INI");
  services.OpenDevice(1);
}

}  // namespace dalu::curves::test
