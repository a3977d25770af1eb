/*
 * Checks an ordered list of numbered, named devices in three roles: edited by index, mirrored as
 * display lines into a list box, and stored as a block of text lines. Most tests start from
 * ThreeDevices and compare whole lists through Texts. The file tests write a block, read it back
 * with a text reader, and also look at where the reader stands afterwards, since a block may sit
 * between other lines of a file.
 */
#include "devicelink/device_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/rtl/exception.h"
#include "platform/rtl/text_file.h"
#include "tests/support/test_env.h"

namespace dalu::devicelink {
namespace {

class FakeListBox : public ListBoxItems {
public:
  // Only stores the flag: items already in the box keep their places until the next Add sorts
  // them.
  void SetSorted(bool value) override { sorted = value; }
  int IndexOf(const std::string& text) const override {
    const auto found = std::find(items.begin(), items.end(), text);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
  }
  void Add(const std::string& text) override {
    items.push_back(text);
    if (sorted) std::sort(items.begin(), items.end());
  }
  void Delete(int index) override { items.erase(items.begin() + index); }

  bool sorted = false;
  std::vector<std::string> items;
};

// The numbers are out of order on purpose of the checks: 0x81 comes first, so list order and
// sorted order give different results.
TDeviceList ThreeDevices() {
  TDeviceList list;
  list.Append(0x81, "CAN node 1");
  list.Append(1, "COM1");
  list.Append(2, "COM2");
  return list;
}

std::vector<std::string> Texts(const TDeviceList& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.Count(); ++i) texts.push_back(list.GetText(i));
  return texts;
}

TEST(DeviceList, DisplayLineIsTwoHexDigitsColonBlankName) {
  const TDeviceList list = ThreeDevices();
  EXPECT_EQ(list.GetText(0), "81: CAN node 1");
  EXPECT_EQ(list.GetText(1), "01: COM1");
}

TEST(DeviceList, IndexesOutsideTheListRaise) {
  TDeviceList list = ThreeDevices();
  // Valid indexes are 0 to 2 here. Insert also takes 3, the place after the last entry, so its
  // first refused index is 4. The count below shows that the refused calls changed nothing.
  const std::function<void()> calls[] = {
      [&] { list.GetText(3); },
      [&] { list.GetNumber(-1); },
      [&] { list.SetName(3, "x"); },
      [&] { list.SetNumber(-1, 1); },
      [&] { list.Delete(3); },
      [&] { list.Move(0, 3); },
      [&] { list.Move(3, 0); },
      [&] { list.Insert(4, std::make_unique<TDeviceField>(9, "x")); },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const EDevHandler& error) {
      EXPECT_STREQ(error.what(), "index out of bounds");
    }
  }
  EXPECT_EQ(list.Count(), 3);
}

TEST(DeviceList, InsertMoveAndDeleteKeepTheOrder) {
  TDeviceList list = ThreeDevices();
  // By number the list goes from 81 1 2 to 81 1 2 3, then 4 81 1 2 3. Moving entry 0 to index 4
  // gives 81 1 2 3 4, and deleting the first leaves 1 2 3 4, whose head is then renumbered and
  // renamed.
  list.Insert(3, std::make_unique<TDeviceField>(3, "COM3"));
  list.Insert(0, std::make_unique<TDeviceField>(4, "COM4"));
  list.Move(0, 4);
  list.Delete(0);
  list.SetNumber(0, 0x10);
  list.SetName(0, "renamed");
  EXPECT_EQ(Texts(list),
            (std::vector<std::string>{"10: renamed", "02: COM2", "03: COM3", "04: COM4"}));
}

TEST(DeviceList, AddNamesToAddsOnlyMissingLinesAndSortsTheBox) {
  const TDeviceList list = ThreeDevices();
  FakeListBox box;
  box.items = {"01: COM1"};
  // The line already in the box is not added again. The other two arrive in list order, 81 before
  // 02, and only the sorted flag puts them right.
  list.AddNamesTo(box);
  EXPECT_TRUE(box.sorted);
  EXPECT_EQ(box.items, (std::vector<std::string>{"01: COM1", "02: COM2", "81: CAN node 1"}));
  list.AddNamesTo(box);
  EXPECT_EQ(box.items.size(), 3u);
}

TEST(DeviceList, RemoveNamesFromLeavesOtherItems) {
  const TDeviceList list = ThreeDevices();
  FakeListBox box;
  box.items = {"01: COM1", "05: other", "02: COM2", "01: COM1"};
  // The box holds "01: COM1" twice and both go, so removal does not stop at the first match.
  list.RemoveNamesFrom(box);
  EXPECT_EQ(box.items, (std::vector<std::string>{"05: other"}));
}

class DeviceListFile : public ::testing::Test {
protected:
  std::filesystem::path path = test::ProgramDir() / "list.grd";

  // Writes the block with an optional line on either side. The file is closed before the test
  // reads it back, so that the whole text is there.
  void Save(const TDeviceList& list, const std::string& before = "",
            const std::string& after = "") {
    rtl::TextFileWriter file(path);
    if (!before.empty()) file.WriteLine(before);
    list.SaveToText(file);
    if (!after.empty()) file.WriteLine(after);
    file.Close();
  }
};

TEST_F(DeviceListFile, BlockIsWrittenOneValueALine) {
  Save(ThreeDevices());
  // Header, version, count, then a number and a name for each device. Numbers are decimal here, so
  // 0x81 is written as 129, unlike the hex display lines.
  EXPECT_EQ(test::ReadFile(path),
            "TDeviceList\r\n1\r\n3\r\n129\r\nCAN node 1\r\n1\r\nCOM1\r\n2\r\nCOM2\r\n");
}

TEST_F(DeviceListFile, RoundTripAppendsAndKeepsTheFilePosition) {
  TDeviceList saved = ThreeDevices();
  saved.SetName(1, std::string(255, 'n'));
  Save(saved, "before", "after");

  TDeviceList loaded;
  loaded.Append(9, "already there");
  rtl::TextFileReader file(path);
  std::string line;
  ASSERT_TRUE(file.ReadLine(line));
  // Loading appends, so saved entry i is found at i + 1 behind the one already present. It must
  // take exactly the lines of its block, or the next read would not give "after".
  loaded.LoadFromText(file);
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "after");

  ASSERT_EQ(loaded.Count(), 4);
  EXPECT_EQ(loaded.GetText(0), "09: already there");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded.GetNumber(i + 1), saved.GetNumber(i));
    EXPECT_EQ(loaded.GetName(i + 1), saved.GetName(i));
  }
}

TEST_F(DeviceListFile, LoadingTheSameBlockTwiceDoublesTheList) {
  Save(ThreeDevices());
  TDeviceList loaded;
  for (int i = 0; i < 2; ++i) {
    rtl::TextFileReader file(path);
    loaded.LoadFromText(file);
  }
  EXPECT_EQ(Texts(loaded), (std::vector<std::string>{"81: CAN node 1", "01: COM1", "02: COM2",
                                                     "81: CAN node 1", "01: COM1", "02: COM2"}));
}

TEST_F(DeviceListFile, WrongHeaderVersionOrCountReadsNothingMore) {
  struct Case {
    const char* text;
    const char* nextLine;
  };
  // The header is compared with case, so "TDevicelist" is refused. None of these blocks raises:
  // loading just returns with an empty list. With count 0 or -3 the reader is left at the first
  // number line, which is not consumed.
  const Case cases[] = {
      {"TDevicelist\r\n1\r\n1\r\n1\r\nx\r\n", "1"},
      {"TDeviceList\r\n2\r\n1\r\n1\r\nx\r\n", "1"},
      {"TDeviceList\r\n1\r\n0\r\n1\r\nx\r\n", "1"},
      {"TDeviceList\r\n1\r\n-3\r\n1\r\nx\r\n", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    test::WriteFile(path, c.text);
    TDeviceList loaded;
    rtl::TextFileReader file(path);
    loaded.LoadFromText(file);
    EXPECT_EQ(loaded.Count(), 0);
    std::string line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, c.nextLine);
  }
}

TEST_F(DeviceListFile, BadNumberLineRaisesAndKeepsTheFieldsReadSoFar) {
  // Hex notations are refused as well as plain garbage and an empty line. The bad line is the
  // second device's number, so the first device has been appended by then and is not taken back.
  for (const char* bad : {"x1", "$10", "0x10", ""}) {
    SCOPED_TRACE(bad);
    test::WriteFile(path,
                    std::string("TDeviceList\r\n1\r\n2\r\n1\r\nCOM1\r\n") + bad + "\r\nCOM2\r\n");
    TDeviceList loaded;
    rtl::TextFileReader file(path);
    EXPECT_THROW(loaded.LoadFromText(file), rtl::EConvertError);
    EXPECT_EQ(Texts(loaded), (std::vector<std::string>{"01: COM1"}));
  }
}

// Cut to a byte, 257 would silently become node 1: numbers outside a byte
// are a broken block, and the fields before them stay as read.
TEST_F(DeviceListFile, NumbersOutsideAByteRaise) {
  struct Case {
    const char* number;
    bool accepted;
  };
  // Cut to a byte, 256 would become 0, 385 would become 0x81, -1 would become 255 and -255 would
  // become 1, each of them a plausible node number. Only 0 to 255 may pass.
  const Case cases[] = {{"0", true}, {"255", true}, {"256", false}, {"257", false}, {"385", false},
                        {"-1", false}, {"-255", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    test::WriteFile(path, std::string("TDeviceList\r\n1\r\n2\r\n1\r\nCOM1\r\n") + c.number + "\r\nCAN\r\n");
    TDeviceList loaded;
    rtl::TextFileReader file(path);
    if (c.accepted) {
      loaded.LoadFromText(file);
      ASSERT_EQ(loaded.Count(), 2);
      EXPECT_EQ(std::to_string(loaded.GetNumber(1)), c.number);
    } else {
      EXPECT_THROW(loaded.LoadFromText(file), rtl::EConvertError);
      EXPECT_EQ(Texts(loaded), (std::vector<std::string>{"01: COM1"}));
    }
  }
}

}  // namespace
}  // namespace dalu::devicelink
