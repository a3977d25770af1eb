/*
 * Checks how an import from a file tree to a device tree is classified, which converter is picked
 * for it, and how converters behave while they run. The checks build up in that order:
 * CompareTrees sorts an import into a kind, ChooseConverter turns it into a converter, and the
 * converter is then prepared, fed tokens and reset or finalized. Small description texts loaded as
 * file values stand in for the target, and ErrorOf turns exceptions into texts that can be
 * compared. The last group covers the free helpers for drive ids, parameter values, tree pairs and
 * skipped tokens.
 */
#include <gtest/gtest.h>

#include "parameters/converter.h"
#include "parameters/converter_helpers.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"
#include "tests/parameters/description_fixture.h"

namespace dalu::parameters::test {
namespace {

// The defaults describe an import with mask 0, for which both the base and the application trees
// count. A mask other than 0 narrows it to one tree, chosen by appPart. deviceIdValue has no
// argument here, so a test that needs it sets it on the result.
TImportInfo Info(const std::string& fileBase, const std::string& fileApp,
                 const std::string& deviceBase, const std::string& deviceApp, uint16_t mask = 0,
                 uint16_t value = 0, bool appPart = false) {
  TImportInfo info;
  info.fileBaseTree = fileBase;
  info.fileAppTree = fileApp;
  info.deviceBaseTree = deviceBase;
  info.deviceAppTree = deviceApp;
  info.idMask = mask;
  info.fileIdValue = value;
  info.applicationPart = appPart;
  return info;
}

TEST(CompareTrees, KindByExportAndTrees) {
  struct Case {
    TImportInfo info;
    int kind;
  };
  // With mask 0 any difference in either tree gives kCompound. With a mask only the tree picked by
  // applicationPart is compared: K0 against K1 is still kSameTrees when the base part is imported,
  // but kOneTreeConverted when the application part is.
  const Case cases[] = {
      {Info("A.INI", "", "A.INI", ""), TImportInfo::kSameTrees},
      {Info("A.INI", "K0.INI", "A.INI", "K0.INI"), TImportInfo::kSameTrees},
      {Info("A.INI", "K0.INI", "A.INI", ""), TImportInfo::kCompound},
      {Info("A.INI", "", "B.INI", ""), TImportInfo::kCompound},
      {Info("A.INI", "K0.INI", "B.INI", "K0.INI", 0xFC00, 0x8000), TImportInfo::kOneTreeConverted},
      {Info("A.INI", "K0.INI", "A.INI", "K1.INI", 0xFC00, 0x8000), TImportInfo::kSameTrees},
      {Info("A.INI", "K0.INI", "A.INI", "K1.INI", 0xE000, 0xE000, true),
       TImportInfo::kOneTreeConverted},
      {Info("A.INI", "K0.INI", "B.INI", "K0.INI", 0xE000, 0xE000, true), TImportInfo::kSameTrees},
  };
  for (const Case& c : cases) EXPECT_EQ(c.info.CompareTrees(), c.kind) << c.info.fileBaseTree;
}

// Accepts exactly one pair of trees.
class PairConverter : public TConverter {
public:
  // Both names are taken by value and moved into the members, so the temporaries built from
  // literals are not copied again.
  PairConverter(std::string from, std::string to, bool lossfree = false)
      : TConverter(0xE000, 0x8000, lossfree, true), from_(std::move(from)), to_(std::move(to)) {}
  std::string ClassName() const override { return "PairConverter"; }
  // The comparison is exact in case and direction, and mask and value are ignored. The outcome of
  // a choice therefore depends only on which pair of names the factory asks about.
  bool CanConvert(const std::string& from, const std::string& to, uint16_t, uint16_t) override {
    return from == from_ && to == to_;
  }

private:
  std::string from_, to_;
};

TEST(ChooseConverter, DecisionTable) {
  TConverterFactory converters;
  auto base = std::make_unique<PairConverter>("A.INI", "B.INI");
  auto app = std::make_unique<PairConverter>("K0.INI", "K1.INI");
  // The plain pointers must be taken before the moves below, which hand ownership to the factory
  // and leave base and app null. They stay usable as identities for as long as converters lives.
  TConverter* baseConverter = base.get();
  TConverter* appConverter = app.get();
  converters.Register(std::move(base));
  converters.Register(std::move(app));
  TConverter* lossfree = &converters.Lossfree();
  TConverter* ignore = &converters.IgnoreApp();
  TConverter* compound = &converters.Compound();
  struct Case {
    TImportInfo info;
    TConverter* chosen;
    TConverter* compoundBase;
    TConverter* compoundApp;
  };
  // A masked import gets the converter of its one tree, or null if no converter accepts the pair.
  // With mask 0 and no application trees the base converter is returned directly, although
  // CompareTrees calls A.INI to B.INI kCompound. Otherwise the compound gets one part per tree.
  // The two parts fail differently: an unknown application pair such as K0 to K7 falls back to
  // ignore, while an unknown base pair such as A to C makes the whole choice null.
  const Case cases[] = {
      {Info("A.INI", "", "A.INI", ""), lossfree, nullptr, nullptr},
      {Info("A.INI", "", "B.INI", "", 0xFC00, 0x8000), baseConverter, nullptr, nullptr},
      {Info("A.INI", "", "C.INI", "", 0xFC00, 0x8000), nullptr, nullptr, nullptr},
      {Info("A.INI", "K0.INI", "A.INI", "K1.INI", 0xE000, 0xE000, true), appConverter, nullptr,
       nullptr},
      {Info("A.INI", "", "B.INI", ""), baseConverter, nullptr, nullptr},
      {Info("A.INI", "", "C.INI", ""), nullptr, nullptr, nullptr},
      {Info("A.INI", "K0.INI", "A.INI", ""), compound, lossfree, ignore},
      {Info("A.INI", "K0.INI", "B.INI", ""), compound, baseConverter, ignore},
      {Info("A.INI", "K0.INI", "B.INI", "K1.INI"), compound, baseConverter, appConverter},
      {Info("A.INI", "K0.INI", "B.INI", "K7.INI"), compound, baseConverter, ignore},
      {Info("A.INI", "K0.INI", "B.INI", "K0.INI"), compound, baseConverter, lossfree},
      {Info("A.INI", "K0.INI", "C.INI", "K1.INI"), nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(converters.ChooseConverter(c.info), c.chosen)
        << c.info.fileBaseTree << c.info.fileAppTree << c.info.deviceBaseTree
        << c.info.deviceAppTree;
    // The factory has a single compound whose parts are set by the choice, so they have to be
    // checked before the next case chooses again.
    if (c.chosen == compound) {
      EXPECT_EQ(converters.Compound().BaseTreeConverter(), c.compoundBase);
      EXPECT_EQ(converters.Compound().AppTreeConverter(), c.compoundApp);
    }
  }
}

// The compound is lossfree only if both parts are, so replacing the lossfree application part by
// IgnoreApp turns Lossfree off and DropsAppPart on. The base part is a local object, which the
// compound must only borrow.
TEST(ChooseConverter, TheCompoundTakesLossfreeAndDropsFromItsParts) {
  TConverterFactory converters;
  PairConverter lossfreePart("A.INI", "B.INI", true);
  converters.Compound().SetConverters(&lossfreePart, &converters.Lossfree());
  EXPECT_TRUE(converters.Compound().Lossfree());
  EXPECT_FALSE(converters.Compound().DropsAppPart());
  converters.Compound().SetConverters(&lossfreePart, &converters.IgnoreApp());
  EXPECT_FALSE(converters.Compound().Lossfree());
  EXPECT_TRUE(converters.Compound().DropsAppPart());
  // One missing part is enough for CanConvert to raise, even though the other one is assigned.
  converters.Compound().SetConverters(nullptr, &converters.IgnoreApp());
  EXPECT_EQ(ErrorOf([&] { converters.Compound().CanConvert("A", "B", 0, 0); }),
            "BaseTreeConverter or AppTreeConverter not assigned");
}

TEST(Converter, PreparingTwiceOrFinalizingIdleIsAStateError) {
  TConverterFactory converters;
  LoadedDescription target(DescriptionText("1,x,0,0,16,0,3,0,0,0,0,0,-1,P\n"),
                           TParameterFactory::ftFileValues);
  TConverter& lossfree = converters.Lossfree();
  const TImportInfo info = Info("A.INI", "", "A.INI", "");
  EXPECT_EQ(ErrorOf([&] { lossfree.FinalizeConvert(*target.factory); }),
            "TLossfreeConverter.FinalizeConvert: wrong converter state");
  lossfree.PrepareConvert(info, *target.factory);
  EXPECT_EQ(ErrorOf([&] { lossfree.PrepareConvert(info, *target.factory); }),
            "TLossfreeConverter.PrepareConvert: wrong converter state");
  // The refused second PrepareConvert also ends the preparation made by the first, so the
  // converter is idle again and not left half prepared.
  EXPECT_FALSE(lossfree.Prepared());
}

// The token is passed as a number and the reader holds only the values. IgnoreApp accepts 0xE123
// by consuming its value, so two lines become one. The two refused tokens raise before they read
// anything, which is why one line is still left at the end.
TEST(Converter, BuiltInTokenHandling) {
  TConverterFactory converters;
  LoadedDescription target(DescriptionText("1,x,0,0,16,0,3,0,0,0,0,0,-1,P\n"),
                           TParameterFactory::ftFileValues);
  TConfigReader lines = ConfigLines("12\n34\n");
  converters.IgnoreApp().ConvertToken(0xE123, lines, *target.factory);
  EXPECT_EQ(lines.RemainingLines(), 1);
  EXPECT_EQ(ErrorOf([&] { converters.IgnoreApp().ConvertToken(0x8420, lines, *target.factory); }),
            "Illegal token: 8420. Conversion aborted");
  EXPECT_EQ(ErrorOf([&] { converters.Lossfree().ConvertToken(0xE123, lines, *target.factory); }),
            "Illegal token: E123. Conversion aborted");
  EXPECT_EQ(lines.RemainingLines(), 1);
}

// The drive number sits in bits 10 and 11 of the id, so $801F belongs to drive 0 and $8C1F to
// drive 3. The target thus knows only these two drives.
TEST(DriveConverter, DrivesThatTakePart) {
  LoadedDescription target(DescriptionText("$801F,x,0,0,16,0,3,0,0,0,0,0,1,Drive A\n"
                                           "$8C1F,x,0,0,16,0,3,0,0,0,0,0,-1,Drive D\n"),
                           TParameterFactory::ftFileValues);
  TConverter* converter =
      ConverterFactory().FindConverter("100KX04.INI", "400KX04.INI", 0xFC00, 0x8400);
  ASSERT_NE(converter, nullptr);
  auto& drives = dynamic_cast<TDriveConverter&>(*converter);
  TImportInfo info = Info("100KX04.INI", "", "400KX04.INI", "", 0xFC00, 0x8400);
  // The file side selects drive 1 (0x8400) and the device side drive 0 (0x8000). DriveTakesPart
  // counts in device drives, so only drive 0 is true.
  info.deviceIdValue = 0x8000;
  drives.PrepareConvert(info, *target.factory);
  EXPECT_EQ((std::vector<bool>{drives.DriveTakesPart(0), drives.DriveTakesPart(1),
                               drives.DriveTakesPart(2), drives.DriveTakesPart(3)}),
            (std::vector<bool>{true, false, false, false}));
  // Preparing a converter that is already prepared is a state error, so it has to be reset between
  // the two imports. The second one has mask 0, and now every drive present in the target takes
  // part.
  drives.Reset();
  drives.PrepareConvert(Info("100KX04.INI", "", "400KX04.INI", ""), *target.factory);
  EXPECT_EQ((std::vector<bool>{drives.DriveTakesPart(0), drives.DriveTakesPart(1),
                               drives.DriveTakesPart(2), drives.DriveTakesPart(3)}),
            (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(ErrorOf([&] { drives.DriveTakesPart(4); }), "Invalid Drive");
  // The converter belongs to the factory behind ConverterFactory() and outlives this test, while
  // target does not, so it is left idle.
  drives.Reset();
}

TEST(ConverterHelpers, DriveIds) {
  uint16_t id = 0x8C13;
  int drive = -1;
  // Both arguments are changed in place: 0x8C13 has 3 in bits 10 and 11, which moves to drive and
  // leaves 0x8013.
  SplitDriveFromId(id, drive);
  EXPECT_EQ(id, 0x8013);
  EXPECT_EQ(drive, 3);
  uint16_t system = 0xC013;
  SplitDriveFromId(system, drive);
  EXPECT_EQ(system, 0xC013);
  // The drive bits of 0xC013 are 0, so the 3 kept from the first call shows that drive is not
  // written for such an id.
  EXPECT_EQ(drive, 3);
  EXPECT_EQ(ComposeDriveId(0x8013, 2), 0x8813);
}

TEST(ConverterHelpers, ValuesByIdAndClamps) {
  // The fifth field sets the node type, and each record here has a different one. The field before
  // the name points to the following record, with -1 in the last.
  LoadedDescription d(DescriptionText("1,x,$2,0,16,0,$103,0,0,0,0,0,1,Word\n"
                                      "2,x,$4,0,17,0,$103,0,0,0,0,0,2,Signed\n"
                                      "3,x,$6,0,32,0,$103,0,0,0,0,0,3,Text\n"
                                      "4,x,$8,0,48,0,$103,0,0,0,0,0,-1,Bits\n"),
                      TParameterFactory::ftFileValues);
  TParameterFactory& f = *d.factory;
  // Only the low 16 bits are stored, so 0x1FFFF reads back as 0xFFFF, while the signed parameter 2
  // keeps -300.
  WriteParameterValue(f, 1, 0x1FFFF);
  EXPECT_EQ(ReadParameterValue(f, 1), 0xFFFF);
  WriteParameterValue(f, 2, -300);
  EXPECT_EQ(ReadParameterValue(f, 2), -300);
  ClampParameterValue(f, 1, -128, 128);  // 65535 zero-extended is above
  EXPECT_EQ(ReadParameterValue(f, 1), 128);
  ClampParameterValue(f, 2, -128, 128);
  EXPECT_EQ(ReadParameterValue(f, 2), -128);
  ClampParameterValue(f, 4, 0, 0);
  EXPECT_EQ(ReadParameterValue(f, 4), 0);
  WriteParameterValue(f, 4, 0x40);
  // 0x40 is 64 and lies within 0 to 85, so the clamp must leave it alone.
  ClampParameterValue(f, 4, 0, 85);
  EXPECT_EQ(ReadParameterValue(f, 4), 0x40);
  EXPECT_EQ(ErrorOf([&] { ReadParameterValue(f, 9); }), "Parameter does not exist!");
  EXPECT_EQ(ErrorOf([&] { ClampParameterValue(f, 9, 0, 1); }), "Parameter does not exist!");
  EXPECT_EQ(ErrorOf([&] { WriteParameterValue(f, 3, 1); }), "Wrong node type");
}

TEST(ConverterHelpers, MatchConversionPair) {
  const char* const rows[] = {"100KX04:200KX04,100KX04:400KX04", "130KP04:230KP04"};
  struct Case {
    std::string from, to;
    uint16_t mask, value;
    bool driveClass, match;
  };
  // Names match without regard to case and with or without the extension, and only in the
  // direction written in the row. For a row used with driveClass, mask 0xFC00 with 0x8800 matches,
  // while 0xC000 under the same mask or the wider selection by 0xE000 does not.
  const Case cases[] = {
      {"100kx04.ini", "400KX04.INI", 0, 0, false, true},
      {"130KP04.INI", "230KP04.INI", 0xFC00, 0x8800, true, true},
      {"130KP04.INI", "230KP04.INI", 0xFC00, 0xC000, true, false},
      {"130KP04.INI", "230KP04.INI", 0xE000, 0x8000, true, false},
      {"200KX04.INI", "100KX04.INI", 0, 0, false, false},
      {"100KX04.INI", "200KX04", 0, 0, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchConversionPair(rows, c.from, c.to, c.mask, c.value, c.driveClass), c.match)
        << c.from << " " << c.to;
}

// A skipped token takes its value with it, so two lines become one. For a token that is not
// skipped the reader must stay untouched, because the caller still has to read that value.
TEST(ConverterHelpers, SkippedTokensDropTheirValueLine) {
  TConfigReader lines = ConfigLines("1\n2\n");
  EXPECT_TRUE(IsSkippedToken(0x8413, lines));
  EXPECT_EQ(lines.RemainingLines(), 1);
  EXPECT_FALSE(IsSkippedToken(0x8420, lines));
  EXPECT_FALSE(IsSkippedToken(0xC013, lines));
  EXPECT_EQ(lines.RemainingLines(), 1);
}

}  // namespace
}  // namespace dalu::parameters::test
