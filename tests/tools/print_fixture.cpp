/*
 * Builds the surroundings that the print tests share: description texts, a controller with values
 * behind a fake link, a host that records its busy state and a word dialog that answers from a
 * queue. Record writes one line, PrintDescription wraps such lines into a whole text, and
 * PrintedController stores that text, opens the device and puts the values at the addresses the
 * description gave. TestHost takes its access masks from the services, so the controller has to be
 * complete before a host is made.
 */
#include "tests/tools/print_fixture.h"

#include <gtest/gtest.h>

#include "platform/rtl/format.h"
#include "tests/parameters/description_fixture.h"

namespace dalu::tools::test {

using parameters::test::WriteDescription;

namespace {

// The dollar sign marks hex numbers in the description. The callers pass 16-bit values, so the
// cast to int cannot turn negative.
std::string Hex(uint32_t value) { return "$" + rtl::Format("%x", static_cast<int>(value)); }

// Flags: read at every level / developer only / service only, with a
// device value, saveable, folder.
constexpr uint16_t kAll = 0x0015;
constexpr uint16_t kValue = 0x0100;
constexpr uint16_t kSaved = 0x0200;
constexpr uint16_t kFolder = 0x0040;

}  // namespace

std::string Record(uint16_t id, uint16_t address, uint16_t nodeType, uint16_t unit, uint16_t flags,
                   uint16_t defaultWord, int next, const std::string& name) {
  // next is a decimal list index or -1. The line break is part of the record, so records can
  // simply be joined.
  return Hex(id) + ",x," + Hex(address) + ",0," + std::to_string(nodeType) + "," +
         std::to_string(unit) + "," + Hex(flags) + ",0,0,0,$FFFF," + Hex(defaultWord) + "," +
         std::to_string(next) + "," + name + "\n";
}

std::string PrintDescription(const std::string& records) {
  // The product, 0x16 = 22, takes index 0, so the given records start at 1 and their next indices
  // have to count from there.
  return "#CLASSIFICATION\nAll,0,0,0,0,0,*.cfg,Configuration\n#END\n"
         "#UNIT\n1,0,0,mm,0.5\n#END\n"
         "#PARAMETER\n" +
         Record(0x16, 0x40, 32, 0, kAll | kValue, 0, 1, "Product") + records + "#END\n";
}

std::string PrintTree() {
  const uint16_t v = kAll | kValue | kSaved;
  // A folder's contents follow it directly, and its next index names the sibling behind them:
  // System at 1 points to 17, Drive A. -1 ends a level. A record put in between shifts all later
  // indices.
  return PrintDescription(Record(0xC000, 0, 16, 0, kAll | kFolder, 0, 17, "System") +
                          Record(0xC001, 0x10, 16, 1, v, 0, 3, "Speed") +
                          Record(0xC002, 0x12, 17, 1, v, 0, 4, "Offset") +
                          Record(0xC003, 0x14, 32, 0, v, 0, 5, "Name") +
                          Record(0xC004, 0x24, 64, 1, v, 0, 6, "Rate") +
                          Record(0xC005, 0x26, 272, 0, kAll | kValue, 0, 7, "Uptime") +
                          Record(0xC006, 0x28, 16, 0, v | kFolder, 0, 10, "Mode") +
                          Record(0xC0F1, 0, 16, 0, kAll, 1, 9, "Manual") +
                          Record(0xC0F2, 0, 16, 0, kAll, 2, -1, "Automatic") +
                          Record(0xC007, 0x2A, 48, 0, v | kFolder, 0, 13, "Options") +
                          Record(0xC0E0, 0, 48, 0, kAll, 1, 12, "Brake") +
                          Record(0xC0E1, 0, 48, 0, kAll, 2, -1, "Fan") +
                          Record(0xC008, 0x30, 32, 0, kAll, 0, 14, "Label") +
                          Record(0xC009, 0x2C, 272, 0, kAll, 0, 15, "Status word") +
                          Record(0xC00A, 0x2E, 16, 0, 0x0130, 0, 16, "Developer only") +
                          Record(0xC00B, 0x60, 16, 0, 0x010C, 0, -1, "Service only") +
                          Record(0x8000, 0, 16, 0, kAll | kFolder, 0, -1, "Drive A") +
                          Record(0x8001, 0, 16, 0, kAll | kFolder, 0, 22, "Motor") +
                          Record(0x8002, 0, 16, 0, kAll | kFolder, 0, 21, "Sensor") +
                          Record(0x8003, 0x50, 16, 0, v, 0, -1, "Temperature") +
                          Record(0x8004, 0x52, 16, 0, v, 0, -1, "Current") +
                          Record(0x8005, 0, 16, 0, 0x0010 | kFolder, 0, -1, "Tuning") +
                          Record(0x8006, 0x54, 16, 0, v, 0, -1, "Gain"));
}

uint32_t PrintedController::HookedLink::ReadValue(uint8_t node, uint32_t address) {
  // The hook comes first, so it runs even for a read that then fails.
  if (onRead) onRead();
  return FakeDeviceLink::ReadValue(node, address);
}

PrintedController::PrintedController(const std::string& description, uint16_t readMask,
                                     uint16_t writeMask) {
  // The description must exist before OpenDevice, and the values can only follow it, since their
  // addresses come from the factory.
  WriteDescription("100KX04.INI", description);
  link.PutTreeRecords({{23, 1}, {24, 4}, {0xFFFF, 0}});
  services.OpenDevice(1);
  // The values of the print tree, where the description puts them.
  const auto put = [this](uint16_t id, uint16_t word) {
    // AddressOf throws for an unknown id, so values of the print tree that another description
    // lacks are skipped.
    if (Factory().FindParameter(id) != nullptr) link.Put(AddressOf(id), word);
  };
  const auto putText = [this](uint16_t id, const std::string& text) {
    if (Factory().FindParameter(id) != nullptr) link.PutText(AddressOf(id), text);
  };
  putText(0x16, "Z100-KX/04");
  // These are raw words, scaled by the unit's 0.5: 7 shows as 3.5 mm, and 0xFFFD, read as -3, as
  // -1.5 mm.
  put(0xC001, 7);
  put(0xC002, 0xFFFD);
  putText(0xC003, "Pump 1");
  put(0xC004, 9);
  put(0xC005, 1234);
  // 2 is the default word of Automatic. For Options, 1 sets the bit of Brake and leaves Fan's bit
  // 2 clear.
  put(0xC006, 2);
  put(0xC007, 1);
  put(0xC009, 65535);
  putText(0xC008, "Hello");
  put(0xC00A, 4);
  put(0xC00B, 6);
  put(0x8003, 41);
  put(0x8004, 3);
  put(0x8006, 12);
  services.SetAccessMasks(readMask, writeMask);
}

parameters::TParameter& PrintedController::Parameter(uint16_t id) {
  parameters::TParameter* parameter = Factory().FindParameter(id);
  if (parameter == nullptr) throw std::logic_error("no parameter " + std::to_string(id));
  return *parameter;
}

uint32_t PrintedController::AddressOf(uint16_t id) { return Parameter(id).PrimaryAddress(); }

TestHost::TestHost(parameters::TDeviceServices& services) : services_(services) {
  tree.SetAccessMasks(services.ReadMask(), services.WriteMask());
  tree.Initialize(*services.Factory());
}

bool TestHost::BeginBusy() {
  // A refused call changes nothing and is not counted, so begun is the number of accepted prints.
  if (working) return false;
  working = true;
  ++begun;
  return true;
}

void TestHost::EndBusy() {
  working = false;
  ++ended;
}

// previous_ is the last member, so the answer queue exists before the dialog is installed.
ScriptedWordDialog::ScriptedWordDialog() : previous_(SetPrintToWordDlg(this)) {}

ScriptedWordDialog::~ScriptedWordDialog() {
  // Nested dialogs have to end in reverse order, as each puts back the one it replaced.
  SetPrintToWordDlg(previous_);
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " dialog answer(s) never asked for";
}

void ScriptedWordDialog::AnswerOk(int printItem, int permissionItem) {
  answers_.push_back({true, printItem, permissionItem});
}

void ScriptedWordDialog::AnswerCancel() { answers_.push_back({false, 0, 0}); }

bool ScriptedWordDialog::ShowModal() {
  ++shows;
  if (answers_.empty()) {
    // A show without a queued answer fails the test and then counts as a cancel.
    ADD_FAILURE() << "unexpected Print to Word dialog";
    return false;
  }
  // Copied, because pop_front destroys the element that front() refers to.
  const Answer answer = answers_.front();
  answers_.pop_front();
  if (answer.ok) {
    SetPrintItem(answer.printItem);
    SetPermissionItem(answer.permissionItem);
  }
  return answer.ok;
}

}  // namespace dalu::tools::test
