/*
 * Checks the curve section, the block of flash that holds curves and tables for the controller, by
 * downloading into a simulated memory and reading back single words or whole items. A typical test
 * fills a download list, calls DownloadToController, and then either inspects offsets from the
 * start of the section or uploads into a second TCurves and compares. Other tests poke malformed
 * words into the memory to see what the upload refuses, or build the same section as a hex file.
 * The link counts reads, writes, erases and stops, which lets a test show that a refusal came
 * before the flash was touched.
 */
#include "curves/curve_section.h"

#include <gtest/gtest.h>

#include "curves/curve_writer.h"
#include "curves/curve_time.h"
#include "curves/curves.h"
#include "curves/drive_types.h"
#include "devicelink/hex_reader.h"
#include "parameters/device_link.h"
#include "parameters/device_services.h"
#include "tests/parameters/description_fixture.h"
#include "tests/sim/controller/controller_model.h"
#include "tests/support/test_env.h"

namespace dalu::curves {
namespace {

using sim::ControllerModel;
using sim::FlashOutcome;

// The start of the section in the simulated flash. Word takes its offsets from here, while poking
// and downloading use full addresses.
constexpr std::uint32_t kSection = ControllerModel::kFlashBase + CurveSectionOffset;

// The device link of a simulated controller's memory, counting what it is
// asked; flash writes and erases follow the chip's NOR rules.
class TModelLink : public parameters::DeviceLink {
public:
  ControllerModel model;
  int reads = 0;
  int flashWrites = 0;
  int erases = 0;
  int stops = 0;

  // Counted so that a test can show an upload gave up before it read an item's data.
  uint32_t ReadValue(uint8_t, uint32_t address) override {
    ++reads;
    return model.ReadWord(address);
  }
  // The memory is made of 16-bit words, so the upper half of the value is dropped here and in
  // WriteFlashValue.
  void WriteValue(uint8_t, uint32_t address, uint32_t value) override {
    model.WriteWord(address, static_cast<std::uint16_t>(value));
  }
  void WriteFlashValue(uint8_t, uint32_t address, uint32_t value) override {
    // Counted before the outcome is known, so a write that fails counts too.
    ++flashWrites;
    Check(model.ProgramWord(address, static_cast<std::uint16_t>(value)));
  }
  void StartProgram(uint8_t, uint32_t start) override { model.Start(start); }
  void StopProgram(uint8_t) override {
    ++stops;
    model.Stop();
  }
  void ResetDevice(uint8_t) override { model.Reset(); }
  void EraseSector(uint8_t, uint32_t address) override {
    ++erases;
    Check(model.EraseSector(address));
  }
  uint8_t GetFlashInfo(uint8_t, devicelink::TFlashInfo&) override { return 0; }
  void LoadProgramFile(uint8_t, const std::string&, bool) override {}

  // Goes past ReadValue, so the checks of a test do not add to the read count.
  std::uint16_t Word(std::uint32_t offset) const { return model.ReadWord(kSection + offset); }

private:
  // Turns a failed flash operation into an exception, which is how a broken download reaches its
  // caller.
  static void Check(FlashOutcome outcome) {
    if (outcome != FlashOutcome::Ok) throw rtl::Exception("Flash error");
  }
};

// Opens the port, so the services can be used at once. The link is declared before the services
// that refer to it.
struct Controller {
  Controller() { services.SetPortOpen(1); }
  TModelLink link;
  parameters::TDeviceServices services{link};
};

// Point i has the value i x step, so each value tells its position: with a step of -7, point 49 is
// -343. A step of 0 gives a flat curve, which is useful when just the length matters.
std::unique_ptr<TCurve> Curve(int points, std::int32_t step = 1, int motor = MotorCorvak,
                              const std::string& name = "Curve") {
  auto curve = TCurves::NewCurve();
  curve->ClearPoints();
  for (int i = 0; i < points; ++i) curve->AppendPoint(i * step);
  curve->SetMotorType(motor);
  curve->SetName(name);
  curve->SetTime(1000);
  return curve;
}

// Two assigned Corvak columns on drives A and B, four states.
std::unique_ptr<TMulti> Table() {
  auto table = TCurves::NewTable();
  table->SetColumnCount(2);
  table->SetStateCount(4);
  for (int col = 0; col < 2; ++col) {
    // Ports count from 1, so column 0 is on port 1 and column 1 on port 2.
    table->Headers().SetPort(col, col + 1);
    table->Headers().SetDriveType(col, MotorCorvak);
  }
  TMultiCell cell;
  cell.Command = 1;
  cell.Value1 = -5;
  // The one filled cell lies in the last column of the last state, so a wrong column or state
  // count in the layout would misplace it.
  table->SetCell(1, 3, cell);
  table->SetInput(2, InputGotoState(3));
  table->SetName("Table");
  return table;
}

// Takes the item from the end of the curve list and puts it at the end of the download list, so
// items are downloaded in the order of these calls.
void AddToDownload(TCurves& curves, std::unique_ptr<TCurveType> item) {
  curves.AddToCurveList(std::move(item));
  curves.MoveToDownload(curves.CurveCount() - 1, curves.DownloadCount());
}

TEST(CurveSection, ADownloadOfOneCurveLaysOutTheSection) {
  Controller controller;
  TCurves curves;
  std::vector<std::string> messages;
  curves.OnMessage = [&](const std::string& text) { messages.push_back(text); };
  auto curve = Curve(1000);
  curve->SetHeaderFlags(0x5);
  const TIncrement increment = TimeToIncrement(1000, 1000);
  AddToDownload(curves, std::move(curve));
  // The start block, one entry and the end block take 3 x 32 = 96 bytes, and 1000 points of two
  // bytes make 2096.
  EXPECT_EQ(curves.GetImageSize(), 2096);
  ASSERT_TRUE(curves.DownloadToController(controller.services, kSection));

  const TModelLink& link = controller.link;
  EXPECT_EQ(link.Word(0), 0x1234);
  EXPECT_EQ(link.Word(2), 0xCCCC);
  EXPECT_EQ(link.Word(30), 0);
  // The entry starts at byte 32 with the offset of its data, the number of points, the two parts
  // of the increment and the type word with the header flags added. The name fills the rest, bytes
  // 42 to 63.
  EXPECT_EQ(link.Word(32), 96);
  EXPECT_EQ(link.Word(34), 1000);
  EXPECT_EQ(link.Word(36), increment.Integer);
  EXPECT_EQ(link.Word(38), increment.Fraction);
  EXPECT_EQ(link.Word(40), MotorCorvak + 0x5);
  // Two characters share a word, the first one in the high byte.
  EXPECT_EQ(link.Word(42), ('C' << 8) | 'u');
  EXPECT_EQ(link.Word(62), 0x2020);  // the name padded with spaces
  EXPECT_EQ(link.Word(64), 0x4321);
  EXPECT_EQ(link.Word(66), 0);
  EXPECT_EQ(link.Word(96), 0);
  // The last point lies at 96 + 1998 = 2094, so it fills the final word of the 2096 bytes.
  EXPECT_EQ(link.Word(96 + 2 * 999), 999);
  // Each word of the image is written once.
  EXPECT_EQ(link.flashWrites, 2096 / 2);
  EXPECT_EQ(link.erases, 1);
  EXPECT_TRUE(link.model.Stopped());
  // The data goes out before the headers, as the order of the messages shows.
  EXPECT_EQ(messages, (std::vector<std::string>{"Stopping controller...", "Erasing flash EPROM section...",
                                                "Downloading curve 1...", "Downloading curve headers...",
                                                "Download completed."}));
}

TEST(CurveSection, ATableImageHoldsItsAssignedColumns) {
  Controller controller;
  TCurves curves;
  AddToDownload(curves, Table());
  ASSERT_TRUE(curves.DownloadToController(controller.services, kSection));
  const TModelLink& link = controller.link;
  // The length of a table is counted in words: 32 bytes of header, 32 of inputs, 2 x 8 of columns
  // and 4 x 2 x 8 of cells are 144 bytes, or 72 words.
  EXPECT_EQ(link.Word(34), 72);
  // For a table the type word is 16 plus the version, here 2.
  EXPECT_EQ(link.Word(40), 16 + 2);
  // Pairs of key and value. Keys 1 and 2 give the offsets of the inputs and the columns, keys 3
  // and 4 the numbers of columns and states.
  const std::vector<std::uint16_t> header{7, 0, 1, 32, 2, 64, 3, 2, 4, 4, 5, 16, 6, 15, 7, 15};
  for (std::size_t i = 0; i < header.size(); ++i) EXPECT_EQ(link.Word(96 + 2 * i), header[i]) << i;
  EXPECT_EQ(link.Word(96 + 32 + 4), 0xFF03);                  // input 2: go to state 3
  EXPECT_EQ(link.Word(96 + 64), (1 << 12) | (1 << 8) | 0x30);  // column A
  EXPECT_EQ(link.Word(96 + 66), 0);
  EXPECT_EQ(link.Word(96 + 72), (1 << 12) | (2 << 8) | 0x30);  // column B
  // State 3, column B: command 1, value -5.
  const std::uint32_t cell = 96 + 80 + (3 * 2 + 1) * 8;
  // Cells take eight bytes and are stored state by state. State 3, column 1 is cell 3 x 2 + 1 = 7,
  // so it starts 56 bytes into the cells, at 96 + 80 + 56 = 232.
  EXPECT_EQ(link.Word(cell), 1);
  // -5 in 16-bit two's complement.
  EXPECT_EQ(link.Word(cell + 2), 0xFFFB);
}

TEST(CurveSection, UploadGivesTheItemsBackWithTheirFlags) {
  Controller controller;
  TCurves curves;
  auto curve = Curve(50, -7, MotorStepper, "ABC");
  curve->SetHeaderFlags(0x3);
  AddToDownload(curves, std::move(curve));
  // The table stands between two curves, so a wrong length for it would also show in the curve
  // after it.
  AddToDownload(curves, Table());
  AddToDownload(curves, Curve(2, 100, MotorMagnet, "A name of twenty-five ch"));
  ASSERT_TRUE(curves.DownloadToController(controller.services, kSection));

  TCurves uploaded;
  std::vector<std::string> messages;
  uploaded.OnMessage = [&](const std::string& text) { messages.push_back(text); };
  uploaded.UploadFromController(controller.services, kSection);
  ASSERT_EQ(uploaded.CurveCount(), 3);
  const auto& first = static_cast<const TCurve&>(*uploaded.CurveList()[0]);
  EXPECT_EQ(first.GetName(), "ABC");
  EXPECT_EQ(first.GetMotorType(), MotorStepper);
  EXPECT_EQ(first.HeaderFlags(), 0x3);
  EXPECT_EQ(first.GetPoint(49), -343);
  EXPECT_TRUE(first.IsValid());
  // The section holds an increment, not a time, so the upload gives the play time that follows
  // from it rather than the 1000 ms that was set.
  EXPECT_DOUBLE_EQ(first.Time(), Curve(50)->PlayTime());
  const auto& table = static_cast<const TMulti&>(*uploaded.CurveList()[1]);
  EXPECT_EQ(table.ColumnCount(), 2);
  EXPECT_EQ(table.GetCell(1, 3).Value1, -5);
  EXPECT_EQ(table.GetInput(2), InputGotoState(3));
  EXPECT_EQ(table.Headers().GetPort(1), 2);
  // The name field has 22 bytes. The first 22 characters end in a space, which is dropped together
  // with the padding, so 21 remain.
  EXPECT_EQ(uploaded.CurveList()[2]->GetName(), "A name of twenty-five");
  EXPECT_EQ(messages.front(), "Uploading curve headers...");
  EXPECT_EQ(messages[2], "Uploading of multitrigger table...");
  EXPECT_EQ(messages.back(), "Upload completed.");
}

TEST(CurveSection, RefusalsWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(TCurves&)> fill;
    std::string refusal;  // empty: refused without a message
  };
  const Case cases[] = {
      {"empty list", [](TCurves&) {}, ""},
      {"invalid item",
       [](TCurves& c) {
         auto curve = Curve(10);
         curve->SetValid(false);
         AddToDownload(c, std::move(curve));
       },
       ""},
      {"step too large", [](TCurves& c) {
         auto curve = Curve(2);
         // The two points lie 32768 apart, far over the limit of 639. The flat of the land is the
         // second item, and the message counts items from 1.
         curve->SetPoint(0, -16384);
         curve->SetPoint(1, 16384);
         AddToDownload(c, Curve(3));
         AddToDownload(c, std::move(curve));
       },
       "Position difference between two consecutive\r\npoints in the curve number 2 is too large.\r\n"
       "The maximal value is 639."},
      // (n + 2) x 32 + 2 x points: 3 x 32 + 2 x 4049 = 8194.
      {"8194 bytes", [](TCurves& c) { AddToDownload(c, Curve(4049, 0)); }, "Curve file is too long."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Controller controller;
    TCurves curves;
    std::vector<std::string> refusals;
    curves.OnRefusal = [&](const std::string& text) { refusals.push_back(text); };
    c.fill(curves);
    EXPECT_FALSE(curves.DownloadToController(controller.services, kSection));
    // The counters never go down, so a sum of 0 means that the controller was neither stopped nor
    // erased nor written.
    EXPECT_EQ(controller.link.flashWrites + controller.link.erases + controller.link.stops, 0);
    EXPECT_EQ(refusals, c.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.refusal});
  }
}

// The upper edge of the size check: one more point adds two bytes and gives the 8194 refused
// above.
TEST(CurveSection, ExactlyEightKilobytesAreAccepted) {
  Controller controller;
  TCurves curves;
  AddToDownload(curves, Curve(4048, 0));  // 3 x 32 + 8096 = 8192
  EXPECT_EQ(curves.GetImageSize(), 8192);
  EXPECT_TRUE(curves.DownloadToController(controller.services, kSection));
}

TEST(CurveSection, CountEntriesAnswersMinusOneAndMinusTwo) {
  Controller controller;
  TModelLink& link = controller.link;
  // Without the two words that open a section the answer is -1.
  EXPECT_EQ(TCurveLoader::CountEntries(controller.services, kSection), -1);
  link.model.PokeWord(kSection, 0x1234);
  link.model.PokeWord(kSection + 2, 0xCCCC);
  // Puts a word that is not the end mark at the start of each 32-byte block, so the search runs
  // through the whole section and answers -2.
  for (std::uint32_t p = 32; p < 8192; p += 32) link.model.PokeWord(kSection + p, 1);
  EXPECT_EQ(TCurveLoader::CountEntries(controller.services, kSection), -2);
  // The end mark is now in block 255, the last one. Block 0 is the start block, so blocks 1 to 254
  // count as entries.
  link.model.PokeWord(kSection + 8192 - 32, 0x4321);
  EXPECT_EQ(TCurveLoader::CountEntries(controller.services, kSection), 254);

  TCurves curves;
  std::vector<std::string> messages;
  curves.OnMessage = [&](const std::string& text) { messages.push_back(text); };
  // Takes the end mark away again. The upload reports this state as a message and does not throw.
  link.model.PokeWord(kSection + 8192 - 32, 1);
  curves.UploadFromController(controller.services, kSection);
  EXPECT_EQ(messages.back(), "Incorrect curve section header.");
}

// A section of one entry whose words the test sets.
void PokeOneEntry(ControllerModel& model, std::vector<std::uint16_t> entry) {
  model.PokeWord(kSection, 0x1234);
  model.PokeWord(kSection + 2, 0xCCCC);
  // An entry is 16 words, or 32 bytes. Words the test leaves out become spaces, so a short list
  // gives an entry with a blank name.
  entry.resize(16, 0x2020);
  for (std::size_t i = 0; i < entry.size(); ++i) model.PokeWord(kSection + 32 + 2 * i, entry[i]);
  // The end mark comes right after the first entry, which makes the count 1.
  model.PokeWord(kSection + 64, 0x4321);
}

TEST(CurveSection, UploadRefusesEntriesOutsideTheSectionBeforeReadingData) {
  // The increment is a valid one, so the curve cases are refused for the field they are named
  // after.
  const TIncrement increment = TimeToIncrement(100, 1000);
  struct Case {
    const char* name;
    std::vector<std::uint16_t> entry;
    std::string error;
  };
  const Case cases[] = {
      {"65535 points", {96, 65535, increment.Integer, increment.Fraction, std::uint16_t{MotorCorvak}}, "Invalid curve."},
      {"data over the entries", {40, 10, increment.Integer, increment.Fraction, std::uint16_t{MotorCorvak}}, "Invalid curve."},
      {"one point", {96, 1, increment.Integer, increment.Fraction, std::uint16_t{MotorCorvak}}, "Invalid curve."},
      {"table keys past its size", {96, 20, 0, 0, 0x12}, "Invalid curve."},
      {"voice coil type on another drive", {96, 10, increment.Integer, increment.Fraction, 0x5000},
       "Unknown drive type"},
      {"unknown table version", {96, 40, 0, 0, 0x13}, "Unknown version number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Controller controller;
    PokeOneEntry(controller.link.model, c.entry);
    if (std::string(c.name) == "table keys past its size") {
      // Twelve columns of twelve states would need far more than 20 words.
      const std::vector<std::uint16_t> image{2, 0, 3, 12, 4, 12};
      // Key 3 gives the columns and key 4 the states: 12 x 12 cells of eight bytes are 1152 bytes,
      // or 576 words, while the entry allows 20.
      for (std::size_t i = 0; i < image.size(); ++i) controller.link.model.PokeWord(kSection + 96 + 2 * i, image[i]);
    }
    TCurves curves;
    try {
      curves.UploadFromController(controller.services, kSection);
      ADD_FAILURE() << "uploaded";
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
    }
    // The faulty entry leaves nothing behind in the list.
    EXPECT_EQ(curves.CurveCount(), 0);
    // Reading 65535 points would take far more reads than this, so the entry must have been
    // checked first.
    EXPECT_LT(controller.link.reads, 80);
  }
}

TEST(CurveSection, TypeWord0100UploadsAsCorvakAndIsTheSameCurve) {
  Controller controller;
  const TIncrement increment = TimeToIncrement(3, 1000);
  // The type word is 0x0100 with 7 in the flag bits, and 0x4142 holds the letters A and B.
  PokeOneEntry(controller.link.model, {96, 3, increment.Integer, increment.Fraction, 0x0107, 0x4142});
  TCurves curves;
  curves.UploadFromController(controller.services, kSection);
  ASSERT_EQ(curves.CurveCount(), 1);
  EXPECT_EQ(curves.GetItemMotorType(0), MotorCorvak);
  EXPECT_EQ(curves.GetItemName(0), "AB");

  // The first field is the table format, the second says that the drive has a voice coil. The
  // entry just uploaded as Corvak is refused when its header is read for such a drive.
  const TDriveFacts voiceCoil{0, true};
  TCurve curve;
  EXPECT_THROW(TCurveLoader::ReadHeader(controller.services, curve, kSection, 1, 1, voiceCoil), rtl::Exception);
}

TEST(CurveSection, ADownloadBrokenOffAfterTheEraseLeavesNoSection) {
  Controller controller;
  TCurves curves;
  AddToDownload(curves, Curve(100));
  ASSERT_TRUE(curves.DownloadToController(controller.services, kSection));
  AddToDownload(curves, Curve(10));
  // Injected timeouts make flash operations fail, and the link turns that into the exception
  // expected below. They are set back to 0 afterwards so that the memory can be used again.
  controller.link.model.InjectFlashTimeouts(1000);
  controller.link.erases = 0;
  EXPECT_THROW(curves.DownloadToController(controller.services, kSection), rtl::Exception);
  controller.link.model.InjectFlashTimeouts(0);
  controller.link.model.EraseSector(kSection);

  TCurves uploaded;
  std::vector<std::string> messages;
  uploaded.OnMessage = [&](const std::string& text) { messages.push_back(text); };
  uploaded.UploadFromController(controller.services, kSection);
  // An absent section is reported as a message; the upload itself returns normally.
  EXPECT_EQ(messages.back(), "No curve section on flash EPROM detected.");
}

TEST(CurveSection, TheImageFileLoadsIntoTheSameSection) {
  Controller controller;
  TCurves curves;
  auto curve = Curve(20, 3);
  curve->SetHeaderFlags(0x9);
  AddToDownload(curves, std::move(curve));
  auto table = Table();
  table->Headers().SetPort(1, 0);  // an unassigned column is left out and padded
  AddToDownload(curves, std::move(table));
  AddToDownload(curves, Curve(5, 2));
  const std::filesystem::path file = test::ProgramDir() / "curves.h86";
  ASSERT_TRUE(curves.SaveImageFile(file, controller.services, kSection));
  // The services are passed in, but building the file writes nothing to the controller's flash.
  EXPECT_EQ(controller.link.flashWrites, 0);

  devicelink::THexReader reader;
  ASSERT_EQ(reader.Open(file.string(), 1), devicelink::hexOk);
  std::int32_t address = 0;
  std::int32_t value = 0;
  std::map<std::int32_t, std::int32_t> bytes;
  while (reader.Read(address, value) == devicelink::hexOk) bytes[address] = value;
  for (const auto& [at, byte] : bytes) {
    // The file gives single bytes and the memory takes words: the byte at the even address is the
    // low half, the next one the high half. Looking up a missing odd address adds a 0 to the map,
    // which does not disturb the loop because inserting into a std::map keeps its iterators valid.
    if (at % 2 == 0) controller.link.model.PokeWord(at, static_cast<std::uint16_t>(byte | bytes[at + 1] << 8));
  }
  EXPECT_EQ(controller.link.Word(40), MotorCorvak);  // the image carries no header flags
  // Three entries put the data at (3 + 2) x 32 = 160, and 20 points take 40 bytes, so the table
  // starts at 200 and its columns at 264. In the image the second word of a column repeats the
  // first, where a direct download writes 0.
  EXPECT_EQ(controller.link.Word(160 + 40 + 64 + 2), (1 << 12) | (1 << 8) | 0x30);  // header repeated

  TCurves uploaded;
  uploaded.UploadFromController(controller.services, kSection);
  ASSERT_EQ(uploaded.CurveCount(), 3);
  const auto& table2 = static_cast<const TMulti&>(*uploaded.CurveList()[1]);
  EXPECT_EQ(table2.ColumnCount(), 1);
  // The last item reads correctly (4 x 2 = 8), so the padding for the missing column kept the
  // offsets of what follows.
  EXPECT_EQ(static_cast<const TCurve&>(*uploaded.CurveList()[2]).GetPoint(4), 8);
  EXPECT_EQ(static_cast<const TCurve&>(*uploaded.CurveList()[0]).GetPoint(19), 57);
}

TEST(CurveSection, AnImageThatCannotBeWrittenAnswersFalseAndLeavesNoFile) {
  Controller controller;
  TCurves curves;
  AddToDownload(curves, Curve(5));
  // The folder does not exist, so the file cannot be created. The caller learns this from the
  // result, not from an exception.
  const std::filesystem::path file = test::ProgramDir() / "missing" / "curves.h86";
  EXPECT_FALSE(curves.SaveImageFile(file, controller.services, kSection));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(CurveSection, TablesTakeVersionOneOnADriveOfFormatThree) {
  Controller controller;
  auto table = Table();
  table->SetVersion(2);
  std::uint32_t address = kSection + 32;
  // NOR flash can only clear bits when it is written, so the sector has to be erased first.
  controller.link.model.EraseSector(kSection);
  // 96 is the offset of the table's data and 3 the table format of the drive. The call lowers the
  // version in the table object itself, not just in the word it writes.
  TCurveLoader::WriteEntry(controller.services, *table, address, 96, 3);
  EXPECT_EQ(table->Version(), 1);
  EXPECT_EQ(controller.link.Word(40), 16 + 1);
  // The address is moved on by one entry of 32 bytes, ready for the next call.
  EXPECT_EQ(address, kSection + 64);
}

TEST(CurveSection, DriveFactsComeFromTheDescription) {
  Controller controller;
  // With no description loaded the table format is 0.
  EXPECT_EQ(ReadDriveFacts(controller.services).TableFormat, 0);
  parameters::test::WriteDescription(
      "100KX04.INI", parameters::test::DescriptionText("24,x,$300,0,16,0,$103,0,0,0,0,0,-1,Table format\n"
                                                       "49264,x,$302,0,16,0,3,0,0,0,0,0,-1,Voice coil\n"));
  // The first row of the description names $300, the low part of this address, so the 3 stored
  // here comes back as the table format.
  controller.link.model.PokeWord(0x200300, 3);  // the page of device values
  // The description has to be written and named before the device is opened, since the facts are
  // looked up through it.
  controller.services.SetTreeName("100KX04.INI");
  controller.services.OpenDevice(1);
  const TDriveFacts facts = ReadDriveFacts(controller.services);
  EXPECT_EQ(facts.TableFormat, 3);
  EXPECT_TRUE(facts.VoiceCoil);
}

TEST(CurveSection, AColumnWithoutADriveTypeKeepsItsCellsAndTheNextItemItsPlace) {
  Controller controller;
  TCurves curves;
  auto table = Table();
  // The column keeps its port and loses just its drive type. It is still stored with its cells,
  // unlike the column with port 0 in the image test.
  table->Headers().SetDriveType(1, 0);
  AddToDownload(curves, std::move(table));
  AddToDownload(curves, Curve(4, 11));
  ASSERT_TRUE(curves.DownloadToController(controller.services, kSection));
  TCurves uploaded;
  uploaded.UploadFromController(controller.services, kSection);
  ASSERT_EQ(uploaded.CurveCount(), 2);
  const auto& back = static_cast<const TMulti&>(*uploaded.CurveList()[0]);
  EXPECT_EQ(back.Headers().GetDriveType(1), 0);
  EXPECT_EQ(back.GetCell(1, 3).Value1, -5);
  // Point 3 is 3 x 11 = 33; a table stored one column shorter than its entry says would shift this
  // curve.
  EXPECT_EQ(static_cast<const TCurve&>(*uploaded.CurveList()[1]).GetPoint(3), 33);
}

}  // namespace
}  // namespace dalu::curves
