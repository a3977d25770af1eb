// The road of a configuration: exported from one controller, opened
// offline, imported into another controller of the same or another model.

#include <gtest/gtest.h>

#include "parameters/configuration_exchange.h"
#include "parameters/parameter_errors.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"
#include "tests/parameters/description_fixture.h"
#include "tests/support/test_env.h"

namespace dalu::parameters::test {
namespace {

// The descriptions are copied into this directory too, so files written here share it with the INI
// files that the services open.
std::filesystem::path InProgramDir(const std::string& name) {
  return dalu::test::ProgramDir() / name;
}

// A fake controller that serves a memory image of the fixtures, logged in
// at the developer level.
struct Controller {
  // The descriptions, the memory image and the application text must all be in place before
  // OpenDevice, which builds the parameter trees from them. With "KM/motor/_00" the controller
  // gets KM00.INI as its application description; with an empty text it gets none.
  explicit Controller(const char* image, const std::string& appTree = "KM/motor/_00") {
    CopyDescriptions({"100KX03.INI", "100KX04.INI", "KM00.INI", "KM01.INI"});
    link.LoadMemoryImage(Fixture(std::string("descriptions/") + image));
    link.PutText(0x00200130, appTree);
    services.OpenDevice(1);
    services.SetAccessMasks(0x0010, 0x0020);
  }
  // Valid only while a device is open. FindParameter answers null for an unknown id, so Parameter
  // and Memory may be given only ids that the loaded descriptions contain.
  TParameterFactory& Factory() const { return *services.Factory(); }
  TParameter& Parameter(uint16_t id) const { return *Factory().FindParameter(id); }
  // Looks straight into the memory of the fake link, so a test sees what really arrived in the
  // controller and not a value held by the parameter object.
  uint32_t Memory(uint16_t id) const { return link.At(Parameter(id).PrimaryAddress()); }

  // The link stands before the services because they are constructed with it: members are built in
  // this order and destroyed in reverse.
  FakeDeviceLink link;
  TDeviceServices services{link};
};

// A configuration file opened without a controller. OpenFile expects the reader to be past the
// first line, the one with the class name, hence the NextLine before it. An error from OpenFile
// leaves the constructor, so no object exists afterwards.
struct OfflineFile {
  explicit OfflineFile(const std::filesystem::path& path, const std::string& level = "Developer") {
    TConfigReader file = TConfigReader::FromFile(path);
    file.NextLine();
    services.OpenFile(level, file);
  }
  FakeDeviceLink link;
  TDeviceServices services{link};
};

// With 0 as value and mask nothing is filtered out, so this is a full export. The first six lines
// are the header; the value block begins at "TParameterFactory" with its own version and the name
// of the first description.
TEST(Export, WritesTheHeaderTheValuesAndTheClosingTexts) {
  Controller controller("100KX04.mem");
  ExportConfiguration(controller.services, InProgramDir("a.cfg"), 0, 0, 0);
  rtl::StringList lines;
  lines.LoadFromFile(InProgramDir("a.cfg"));
  ASSERT_GT(lines.Count(), 20);
  EXPECT_EQ((std::vector<std::string>(lines.begin(), lines.begin() + 9)),
            (std::vector<std::string>{"TMdiParamInspect", "2", "100KX04.INI,KM00.INI", "0", "0",
                                      "0", "TParameterFactory", "2", "100KX04.INI"}));
  EXPECT_EQ((std::vector<std::string>(lines.end() - 4, lines.end())),
            (std::vector<std::string>{"R1.3.12", "SN 4711", "HW 2.1", "KM/motor/_00"}));
  // In the header this name shares a line with 100KX04.INI, so a line holding it alone can only
  // come from the value block, where it opens the values of the application description.
  EXPECT_NE(lines.IndexOf("KM00.INI"), -1);
  EXPECT_EQ(lines.IndexOf("49219"), -1);  // the user password is never saved
}

// Comparing whole files covers the header, each value and the closing texts at once. The empty log
// at the end shows that neither opening the file nor exporting from it touched the link.
TEST(Export, OpenedOfflineAndExportedAgainGivesTheSameFile) {
  Controller controller("100KX04.mem");
  ExportConfiguration(controller.services, InProgramDir("a.cfg"), 0, 0, 0);
  OfflineFile offline(InProgramDir("a.cfg"));
  EXPECT_EQ(offline.services.Port(), PortOffline);
  EXPECT_EQ(offline.services.ProductName(), "Z100-KM");
  ExportConfiguration(offline.services, InProgramDir("b.cfg"), 0, 0, 0);
  EXPECT_EQ(dalu::test::ReadFile(InProgramDir("b.cfg")),
            dalu::test::ReadFile(InProgramDir("a.cfg")));
  EXPECT_TRUE(offline.link.Log().empty());
}

// A failed export must not leave a truncated file that a later import reads
// as a valid configuration, nor destroy the file it was to replace.
TEST(Export, AFailedExportLeavesTheOldFileAsItWas) {
  Controller controller("100KX04.mem");
  dalu::test::WriteFile(InProgramDir("a.cfg"), "the old configuration");
  // 0x8436 is the drive B counterpart of 0x8036 (0x8036 + 0x400), so the export breaks off among
  // the drive values and not at the first access.
  controller.link.FailAt(controller.Parameter(0x8436).PrimaryAddress());
  EXPECT_EQ(
      ErrorOf([&] { ExportConfiguration(controller.services, InProgramDir("a.cfg"), 0, 0, 0); }),
      "client timeout");
  EXPECT_EQ(dalu::test::ReadFile(InProgramDir("a.cfg")), "the old configuration");
  // Counting the directory entries would also reveal a partly written file left behind under
  // another name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dalu::test::ProgramDir()),
                          std::filesystem::directory_iterator()),
            5);  // the four descriptions and a.cfg
}

// Builds the smallest complete file: six header lines, a value block with the single value 0x8036
// (32822) = 55, and the four closing texts R, S, H and A. Only the first name in files heads the
// value block; without a comma, find gives npos and substr takes the whole name.
std::string Configuration(const std::string& versionLine, const std::string& files,
                          const std::string& value, const std::string& mask,
                          const std::string& factoryClass = "TParameterFactory") {
  return "TMdiParamInspect\n" + versionLine + "\n" + files + "\n" + value + "\n" + mask + "\n0\n" +
         factoryClass + "\n2\n" + files.substr(0, files.find(',')) + "\n32822\n55\nR\nS\nH\nA\n";
}

TEST(OfflineOpen, RefusesWhatCannotBeOpenedWithoutAController) {
  CopyDescriptions({"100KX04.INI", "100KX02.INI"});
  // Descriptions are only taken from the program directory itself.
  std::filesystem::create_directory(InProgramDir("sub"));
  std::filesystem::copy_file(InProgramDir("100KX04.INI"), InProgramDir("sub/100KX04.INI"));
  struct Case {
    std::string text;
    std::string message;
  };
  // Each case changes one thing against the last, which must open and so proves that the common
  // text is good. The pair 33792 and 64512 is 0x8400 and 0xFC00, a file of drive B alone, which
  // cannot be opened by itself. 100KX02.INI is present in the directory, so its refusal is not
  // about a missing file. Names appear in upper case in the messages.
  const Case cases[] = {
      {Configuration("3", "100KX04.INI", "0", "0"), "File version is not supported"},
      {Configuration("2", "100KX04.INI", "33792", "64512"), "Invalid File!"},
      {Configuration("2", "100KX04.INI", "0", "0", "TOtherFactory"), "Invalid File"},
      {Configuration("2", "100KX02.INI", "0", "0"),
       "You are trying to open a release 1.1 configuration file. Use Corvak-Dalu V1.1 to open this "
       "file "
       "or import it into a release 1.3 configuration file!"},
      {Configuration("2", "200kx04.ini", "0", "0"), "200KX04.INI not found!"},
      {Configuration("2", "sub/100KX04.INI", "0", "0"), "SUB/100KX04.INI not found!"},
      {Configuration("2", "100KX04.INI", "0", "0"), ""},
  };
  for (const Case& c : cases) {
    dalu::test::WriteFile(InProgramDir("x.cfg"), c.text);
    EXPECT_EQ(ErrorOf([] { OfflineFile offline(InProgramDir("x.cfg")); }), c.message) << c.text;
  }
}

// Level names are compared with their case: "service" is not "Service" and falls back to the
// lowest masks 1 and 2, as an empty name does. The value 55 must be readable at each of these
// levels.
TEST(OfflineOpen, TheLevelNameGivesTheMasks) {
  CopyDescriptions({"100KX04.INI"});
  dalu::test::WriteFile(InProgramDir("x.cfg"), Configuration("2", "100KX04.INI", "0", "0"));
  struct Case {
    std::string level;
    uint16_t read, write;
  };
  for (const Case& c :
       {Case{"Service", 4, 8}, Case{"Developer", 16, 32}, Case{"service", 1, 2}, Case{"", 1, 2}}) {
    OfflineFile offline(InProgramDir("x.cfg"), c.level);
    EXPECT_EQ(offline.services.ReadMask(), c.read) << c.level;
    EXPECT_EQ(offline.services.WriteMask(), c.write) << c.level;
    EXPECT_EQ(offline.services.Factory()->FindParameter(0x8036)->GetWord(), 55);
  }
}

TEST(OfflineOpen, AMissingApplicationDescriptionLeavesTheRestOpen) {
  CopyDescriptions({"100KX04.INI"});
  dalu::test::WriteFile(
      InProgramDir("x.cfg"),
      "TMdiParamInspect\n2\n100KX04.INI,km09.ini\n0\n0\n0\nTParameterFactory\n2\n100KX04.INI\n"
      "32822\n55\nKM09.INI\n57345\nKM09\n57348\n1\nR\nS\nH\nA\n");
  // The services are built here and not through OfflineFile, whose constructor would take them
  // down with the exception. They have to outlive the error, because the test then asks what is
  // still open.
  FakeDeviceLink link;
  TDeviceServices services(link);
  TConfigReader file = TConfigReader::FromFile(InProgramDir("x.cfg"));
  file.NextLine();
  try {
    services.OpenFile("User", file);
    FAIL() << "no error";
  } catch (const EAppTreeNotFound& e) {
    EXPECT_STREQ(
        e.what(),
        "KM09.INI not found! The parameter tree in this file couldn't be loaded. Only parameters "
        "not belonging to this tree can be edited.");
  }
  // The error comes after the base description and its values have been loaded, so a caller may
  // catch EAppTreeNotFound and carry on with the base parameters.
  EXPECT_TRUE(services.IsOpen());
  EXPECT_EQ(services.Factory()->FindParameter(0x8036)->GetWord(), 55);
}

// ReadImportHeader takes the reader at its first line and checks the class name itself, unlike
// OpenFile, which is handed a reader already past it.
TEST(Import, HeaderErrors) {
  Controller controller("100KX04.mem");
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"TMdiParamGrid\n2\n", "Invalid file"},
      {Configuration("3", "100KX04.INI", "0", "0"), "File version is not supported"},
      {Configuration("2", "100KX04.INI", "0", "0", "TOtherFactory"), "Invalid File!"},
  };
  for (const Case& c : cases) {
    TConfigReader file = ConfigLines(c.text);
    EXPECT_EQ(ErrorOf([&] { ReadImportHeader(file, controller.Factory()); }), c.message);
  }
  // ErrorOf compares only the message, so the exception type is checked separately. That takes a
  // new reader, since the first one has been read past the header.
  TConfigReader file = ConfigLines(Configuration("2", "100KX04.INI", "0", "0", "TOtherFactory"));
  EXPECT_THROW(ReadImportHeader(file, controller.Factory()), EInvalidFactoryName);
}

// A mask of 0xFC00 selects the classes that are distinguished by the top six bits of an id, here
// the four drives; a mask that fits no class raises instead of giving an empty list. The file
// index is the position of the class's description: 0 for the base tree, 1 for the application.
TEST(Import, TargetsAndFileIndexFollowTheClassifications) {
  Controller controller("100KX04.mem");
  TParameterFactory& factory = controller.Factory();
  std::vector<std::string> names;
  for (const TClassification* target : ImportTargets(factory, 0xFC00))
    names.push_back(target->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Drive A", "Drive B", "Drive C", "Drive D"}));
  EXPECT_EQ(ErrorOf([&] { ImportTargets(factory, 0x1234); }), "No classes to import found!");
  EXPECT_EQ(FileIndexOfClassification(factory, factory.ClassificationOfId(0x8412)), 0);
  EXPECT_EQ(FileIndexOfClassification(factory, factory.ClassificationOfId(0xE004)), 1);
}

// Drive A of one controller goes into drive B of another through the id
// translation: same descriptions, so no converter.
TEST(Import, DriveAOfOneControllerIntoDriveBOfAnother) {
  Controller source("100KX04.mem");
  source.link.Put(source.Parameter(0x8036).PrimaryAddress(), 777);
  source.link.Put(source.Parameter(0x801B).PrimaryAddress(), 0xFFF0);
  // The value and mask of drive A's class limit the export to ids of that class, so the file holds
  // one drive instead of the whole controller.
  const TClassification* driveA = source.Factory().ClassificationOfId(0x8000);
  ExportConfiguration(source.services, InProgramDir("a.dpa"), driveA->value, driveA->mask,
                      FileIndexOfClassification(source.Factory(), driveA));

  Controller target("100KX04.mem");
  TConfigReader file = TConfigReader::FromFile(InProgramDir("a.dpa"));
  TImportInfo info = ReadImportHeader(file, target.Factory());
  EXPECT_EQ(info.CompareTrees(), TImportInfo::kSameTrees);
  const TImportChoice choice = ChooseImport(info, ConverterFactory());
  EXPECT_EQ(choice.converter, nullptr);
  // Choosing the target is the caller's part between reading the header and importing. Entry 1 is
  // Drive B, so an id such as 0x8036 from the file becomes 0x8436.
  info.deviceIdValue = ImportTargets(target.Factory(), info.idMask)[1]->value;
  // Clears the traffic of opening the controller, so that the address check below judges the
  // import alone.
  target.link.ClearLog();
  const TImportResult result = ImportValues(file, info, target.Factory(), choice.converter);
  EXPECT_FALSE(result.converted);
  EXPECT_EQ(target.Memory(0x8436), 777u);
  // The 16-bit 0xFFF0 is -16, and it reaches the target sign-extended to 32 bits as 0xFFFFFFF0.
  EXPECT_EQ(target.Memory(0x841B), 0xFFFFFFF0u);
  EXPECT_EQ(target.Memory(0x8036), 100u);
  // Drive B's addresses run from that of 0x8400 up to, but not including, that of 0x8800, where
  // drive C begins. A write outside this range would mean that an id escaped the translation.
  for (const auto& [address, value] : target.link.Writes()) {
    EXPECT_TRUE(address >= target.Parameter(0x8400).PrimaryAddress() &&
                address < target.Parameter(0x8800).PrimaryAddress())
        << std::hex << address;
  }
}

// A release-03 controller with the motor application into a release-04
// controller without one: the drive and system values are carried, the
// application values dropped, and the release-04 defaults written.
TEST(Import, Release03WithApplicationIntoRelease04WithoutOne) {
  Controller source("100KX03.mem");
  source.link.Put(source.Parameter(0x8036).PrimaryAddress(), 321);
  // 0x8854 is 0x8054 of drive C (0x8054 + 2 * 0x400). The value 2 makes drive C differ from the
  // others, which the check of 0x8A00 relies on.
  source.link.Put(source.Parameter(0x8854).PrimaryAddress(), 2);
  ExportConfiguration(source.services, InProgramDir("full.cfg"), 0, 0, 0);

  Controller target("100KX04.mem", "");
  TConfigReader file = TConfigReader::FromFile(InProgramDir("full.cfg"));
  const TImportInfo info = ReadImportHeader(file, target.Factory());
  EXPECT_EQ(info.fileAppTree, "KM00.INI");
  EXPECT_EQ(info.deviceAppTree, "");
  // Both the base and the application tree differ, so one converter is not enough: the compound
  // one pairs a converter for the base tree with one for the application.
  EXPECT_EQ(info.CompareTrees(), TImportInfo::kCompound);
  const TImportChoice choice = ChooseImport(info, ConverterFactory());
  ASSERT_EQ(choice.converter, &ConverterFactory().Compound());
  EXPECT_EQ(ConverterFactory().Compound().BaseTreeConverter()->ClassName(), "TAllConvXX00V3V4");
  EXPECT_EQ(ConverterFactory().Compound().AppTreeConverter(), &ConverterFactory().IgnoreApp());
  // ChooseImport only reports what the user should be asked; ImportValues below runs without
  // waiting for an answer, so asking is left to the caller.
  EXPECT_EQ(choice.question, TImportChoice::Question::DropsAppPart);

  const TImportResult result = ImportValues(file, info, target.Factory(), choice.converter);
  EXPECT_TRUE(result.converted);
  EXPECT_EQ(target.Memory(0x8036), 321u);                      // carried
  EXPECT_EQ(target.Factory().FindParameter(0xE004), nullptr);  // dropped: the target has none
  for (int drive = 0; drive < 4; ++drive) {
    // Drives lie 0x400 apart in the id space: 0x8138 is 0x8538 on drive B and 0x8938 on drive C.
    const auto id = [drive](uint16_t base) { return static_cast<uint16_t>(base + 0x400 * drive); };
    EXPECT_EQ(target.Memory(id(0x8138)), 1u) << drive;  // defaults of release 04
    EXPECT_EQ(target.Memory(id(0x8150)), 4096u) << drive;
    EXPECT_EQ(target.Memory(id(0x8151)), 128u) << drive;
  }
  EXPECT_EQ(target.Memory(0x8200), 0x4101u);  // 0x4001 with commutation 1
  EXPECT_EQ(target.Memory(0x8A00), 0xC101u);  // commutation 2 on drive C
  // The converters are shared through ConverterFactory(), so state left from this import would
  // leak into the next one.
  EXPECT_FALSE(ConverterFactory().Compound().Prepared());
}

TEST(Import, AFullRelease03ConfigurationDoesNotFitAnotherModelOfRelease04) {
  // No controller or file is needed: the choice is made from the info alone, and two description
  // names filled in by hand are enough to have it refused.
  TImportInfo info;
  info.fileBaseTree = "100KX03.INI";
  info.deviceBaseTree = "200KX04.INI";
  EXPECT_EQ(ErrorOf([&] { ChooseImport(info, ConverterFactory()); }),
            "The configuration which you try to import is not compatible with the actual device!");
}

// A failed import leaves its converter ready for the next import.
TEST(Import, AFailedImportResetsItsConverter) {
  Controller source("100KX03.mem");
  ExportConfiguration(source.services, InProgramDir("full.cfg"), 0, 0, 0);
  Controller target("100KX04.mem", "");
  std::string text = dalu::test::ReadFile(InProgramDir("full.cfg"));
  // The searched text is 9 characters long (2 + 5 + 2), so adding 9 lands on the first character
  // of the value of 0x8036, and the next line break ends it. An x put there turns a value such as
  // 55 into 55x.
  const size_t value = text.find("\r\n", text.find("\r\n32822\r\n") + 9);
  dalu::test::WriteFile(InProgramDir("bad.cfg"), text.substr(0, value) + "x" + text.substr(value));

  // The order matters: the damaged file comes first, and the good one then has to pass through the
  // converter that has just failed.
  for (const char* name : {"bad.cfg", "full.cfg"}) {
    TConfigReader file = TConfigReader::FromFile(InProgramDir(name));
    const TImportInfo info = ReadImportHeader(file, target.Factory());
    TConverter* converter = ChooseImport(info, ConverterFactory()).converter;
    const std::string error =
        ErrorOf([&] { ImportValues(file, info, target.Factory(), converter); });
    EXPECT_EQ(error, std::string(name) == "bad.cfg" ? "Corrupt parameter file!" : "") << name;
    EXPECT_FALSE(converter->Prepared());
  }
}

// The copied lines carry drive A's ids, and pasting moves them to the class of the target folder:
// 32822 (0x8036) lands in 0x8436. 0x87FD matches 0x83FD, being 0x400 above it, while 0x87FE is a
// different folder and is refused. The 0 returned means that no value was passed over.
TEST(CopyAndPasteFolders, DriveAsControllerFolderOntoDriveB) {
  Controller controller("100KX04.mem");
  controller.link.Put(controller.Parameter(0x8036).PrimaryAddress(), 555);
  const rtl::StringList copied =
      CopyConfiguration(controller.Factory(), controller.Parameter(0x83FD));
  EXPECT_EQ(copied[0], "33789,0");  // the folder's own line (its default)
  EXPECT_NE(copied.IndexOf("32822,555"), -1);
  EXPECT_EQ(PasteConfiguration(controller.Factory(), controller.Parameter(0x87FD), copied), 0);
  EXPECT_EQ(controller.Memory(0x8436), 555u);
  EXPECT_EQ(ErrorOf([&] {
              PasteConfiguration(controller.Factory(), controller.Parameter(0x87FE), copied);
            }),
            "Copy and paste trees are not compatible!");
  const rtl::StringList one = CopyConfiguration(controller.Factory(), controller.Parameter(0x8036));
  EXPECT_EQ(one, (rtl::StringList{"32822,555"}));
}

TEST(ConsistencyCheck, FindsTheFirstSelectionWithoutAValidChoice) {
  Controller controller("100KX04.mem");
  // The image as loaded must have only valid selections, or the result below would prove nothing.
  // Two are then spoiled, on drive B and drive C, and the one on drive B has to be reported.
  EXPECT_EQ(FirstInvalidSelection(controller.Factory()), nullptr);
  controller.Parameter(0x8602).SetWord(7);
  controller.Parameter(0x8A02).SetWord(9);
  EXPECT_EQ(FirstInvalidSelection(controller.Factory()), &controller.Parameter(0x8602));
}

}  // namespace
}  // namespace dalu::parameters::test
