/*
 * Builds what the oscilloscope tests run on: device services over a fake link with a small
 * description file, entries for the variable list, and a model joined to both. OsciRig sets up the
 * controller, turns the given fields into a list and makes the model from the two, then fills its
 * boxes. Another link, such as RecorderLink, can be passed in to put a simulated recorder behind
 * the same services.
 */
#include "tests/tools/osci_fixture.h"

#include "platform/rtl/float_format.h"
#include "tests/parameters/description_fixture.h"

namespace dalu::tools::test {

// ownLink is declared before link and services, so the object exists when the reference and the
// services are bound to it.
OsciController::OsciController(std::uint16_t readMask, std::uint16_t writeMask,
                               std::unique_ptr<parameters::test::FakeDeviceLink> memory)
    : ownLink(std::move(memory)), link(*ownLink) {
  // id,-,address A,address B,node type,unit,flags,set,clear,min,max,default,next,name
  parameters::test::WriteDescription("OSCI04.INI",
                                     "#CLASSIFICATION\n"
                                     "Drives,$F000,$C000,0,1,0,*.cfg,Drives\n"
                                     "Others,$F000,$8000,0,1,0,*.cfg,Others\n"
                                     "Drive A,$FFC0,$C000,0,1,1,*.cfg,Drive A\n"
                                     "Drive B,$FFC0,$C040,0,1,1,*.cfg,Drive B\n"
                                     "#END\n#UNIT\n1,0,0,mm/s,0.5\n#END\n#PARAMETER\n"
                                     "$C002,-,$2000,$2000,17,1,$15,0,0,0,$FFFF,0,1,Speed\n"
                                     "$C042,-,$2100,$2100,17,1,$15,0,0,0,$FFFF,0,2,Speed\n"
                                     "$C004,-,$2004,$2004,48,0,$15,$10,0,0,$FFFF,$10,3,Status\n"
                                     "$C044,-,$2104,$2104,48,0,$15,$10,0,0,$FFFF,$10,4,Status\n"
                                     "$C006,-,$2008,$2008,16,0,$15,0,0,0,$FFFF,0,5,Lonely\n"
                                     "$8001,-,$3002,$3002,16,0,$15,0,0,0,$FFFF,0,-1,Limit\n"
                                     "#END\n#APP_ERRORS\n#END\n");
  // The description has to be on disk before its name is given to the services; the device is
  // opened next and the access levels are set last.
  services.SetTreeName("OSCI04.INI");
  services.OpenDevice(1);
  services.SetAccessMasks(readMask, writeMask);
}

// The address goes into value. A scale of 1.0 leaves its text empty, while 0.5 is also stored as
// the text "0.5".
TVariableField MemoryWord(const std::string& name, std::int32_t address, double scale,
                          const std::string& unit, const std::string& type) {
  TVariableField field;
  field.name = name;
  field.addressText = "word";
  field.kind = TVariableKind::MemoryWord;
  field.value = address;
  field.scale = scale;
  field.scaleText = scale == 1.0 ? "" : rtl::FloatToStr(scale);
  field.unitText = unit;
  field.typeText = type;
  return field;
}

// Starts as a memory word with the default scale and then changes the kind and texts; the bit
// number is kept only as text.
TVariableField MemoryBit(const std::string& name, std::int32_t address, int bit) {
  TVariableField field = MemoryWord(name, address);
  field.addressText = "bit";
  field.kind = TVariableKind::MemoryBit;
  field.typeText = "BIT";
  field.bitText = std::to_string(bit);
  return field;
}

// Here value holds the parameter's id, not a memory address.
TVariableField ParameterVariable(const std::string& name, std::uint16_t id) {
  TVariableField field;
  field.name = name;
  field.addressText = "#param";
  field.kind = TVariableKind::Parameter;
  field.value = id;
  return field;
}

namespace {

TVariableList ListOf(const std::vector<TVariableField>& fields) {
  TVariableList list;
  // Inserting at Count() appends, so a field's position in the vector is also its box index.
  for (const TVariableField& field : fields) list.Insert(list.Count(), field);
  return list;
}

}  // namespace

// The model is made from the controller's services and the list, so both are declared before it
// and are destroyed after it.
OsciRig::OsciRig(const std::vector<TVariableField>& fields, std::uint16_t readMask,
                 std::uint16_t writeMask, std::unique_ptr<parameters::test::FakeDeviceLink> memory)
    : controller(readMask, writeMask, std::move(memory)),
      variables(ListOf(fields)),
      model(controller.services, variables, {}) {
  // Without this the boxes would not yet offer the variables, and selecting one by index would not
  // work.
  model.RefreshVariableBoxes(0);
}

}  // namespace dalu::tools::test
