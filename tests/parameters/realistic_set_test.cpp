// The project's realistic description set (100KX04.INI with KM00.INI) over
// the memory image that the simulated controller serves.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "parameters/device_services.h"
#include "parameters/parameter_factory.h"
#include "parameters/parameter_tree.h"
#include "tests/parameters/description_fixture.h"
#include "tests/support/test_env.h"

namespace dalu::parameters::test {
namespace {

// Holds one opened device for each test: the description files lie in the program folder, the
// memory image sits behind a fake link, and the services have opened node 1. The link is declared
// before the services that hold a reference to it, so it is destroyed after them.
class RealisticSet : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"100KX04.INI", "KM00.INI"}) {
      // Without an overwrite option copy_file throws if the target exists, so each test needs a
      // program folder that does not yet hold these files.
      std::filesystem::copy_file(Fixture(std::string("descriptions/") + name),
                                 dalu::test::ProgramDir() / name);
    }
    link.LoadMemoryImage(Fixture("descriptions/100KX04.mem"));
    // The files and the image are in place before the device is opened. The factory is borrowed
    // from the services and is null until this point.
    services.OpenDevice(1);
    factory = services.Factory();
  }

  // Builds a new tree on each call, so the names reflect the visibility at that moment. The write
  // mask is the bit above the read mask: 0x0001 gives 0x0002, the same pairing as 0x0004 with
  // 0x0008.
  std::vector<std::string> TopNames(uint16_t readMask) {
    TParameterTree tree;
    tree.SetAccessMasks(readMask, readMask << 1);
    tree.Initialize(*factory);
    std::vector<std::string> names;
    for (int i = 0; i < tree.GetLevel(0)->Count(); ++i)
      names.push_back(tree.GetLevel(0)->GetParameter(i)->Name());
    return names;
  }

  FakeDeviceLink link;
  TDeviceServices services{link};
  TParameterFactory* factory = nullptr;
};

TEST_F(RealisticSet, OpensWithItsApplicationTree) {
  EXPECT_EQ(services.TreeName(), "100KX04.INI");
  ASSERT_EQ(factory->LoadedFiles().size(), 2u);
  EXPECT_EQ(factory->LoadedFiles()[1].name, "KM00.INI");
  EXPECT_GT(factory->Count(), 300);
  EXPECT_EQ(services.ProductName(), "Z100-KX");
  std::set<uint16_t> types;
  // Collecting into a set drops duplicates, so the comparison fails for a type that is missing as
  // well as for an unexpected one.
  for (int i = 0; i < factory->Count(); ++i) types.insert(factory->GetParameter(i)->NodeType());
  EXPECT_EQ(types, (std::set<uint16_t>{ntWord, ntSigned, ntText, ntBitSet, ntPlainWord, ntStatus}));
  for (int selector = 0; selector < TParameterFactory::kSelectorCount; ++selector)
    EXPECT_GE(factory->SelectorIndex(selector), 0) << selector;
}

TEST_F(RealisticSet, PasswordsAreForTheDeveloperLevelOnlyAndNeverSaved) {
  for (const uint16_t id : {0xC043, 0xC044, 0xC045}) {
    TParameter& password = *factory->FindParameter(id);
    EXPECT_FALSE(password.IsSaveable());
    // The same parameter object is asked under both pairs of masks, so its visibility has to
    // follow the services' current masks and cannot be fixed at loading.
    services.SetAccessMasks(0x0004, 0x0008);
    EXPECT_FALSE(password.IsVisible());
    services.SetAccessMasks(0x0010, 0x0020);
    EXPECT_TRUE(password.IsVisible());
  }
  EXPECT_EQ(factory->FindParameter(0xC043)->GetText(), "user");
}

TEST_F(RealisticSet, TheSystemSelectorRevealsTheDrives) {
  const std::vector<std::string> all = TopNames(0x0001);
  EXPECT_EQ(all, (std::vector<std::string>{"Identification", "System", "Drive A", "Drive B",
                                           "Drive C", "Drive D", "Motor application"}));
  TParameter& channels = *factory->FindParameter(0xC002);
  // Writing the word only chooses the entry. The test then applies that entry's set and clear bits
  // itself, after which a new tree lists four top names where there were seven.
  channels.SetWord(1);
  TParameter* one = factory->SelectedEntry(channels);
  ASSERT_NE(one, nullptr);
  factory->ApplySetBits(*one);
  factory->ApplyClearBits(*one);
  EXPECT_EQ(TopNames(0x0001),
            (std::vector<std::string>{"Identification", "System", "Drive A", "Motor application"}));
}

TEST_F(RealisticSet, ReadsAFolderAndWritesOneValueBack) {
  TParameterTree tree;
  tree.SetAccessMasks(0x0004, 0x0008);
  tree.Initialize(*factory);
  tree.ShowParameter(*factory->FindParameter(0x8036));
  EXPECT_EQ(tree.PathText(), "\\Drive A\\Controller\\Integral time");
  TParameterTreeNodes* controller = tree.GetLevel(2);
  ASSERT_NE(controller, nullptr);
  // ShowParameter has selected a row on each level of the path: Drive A on level 0, Controller on
  // level 1 and Integral time on level 2.
  EXPECT_EQ(controller->GetParameter(tree.GetSelection(2))->GetWord(), 100);
  // Emptying the log first lets the comparison prove that SetWord causes exactly one write, with
  // the value 120.
  link.ClearLog();
  factory->FindParameter(0x8036)->SetWord(120);
  EXPECT_EQ(link.Writes(), (std::vector<std::pair<uint32_t, uint32_t>>{
                               {factory->FindParameter(0x8036)->PrimaryAddress(), 120}}));
  std::string unit;
  double scale = 0;
  factory->GetUnit(*factory->FindParameter(0x841B), unit, 255, scale);
  EXPECT_EQ(unit, "mm");
}

}  // namespace
}  // namespace dalu::parameters::test
