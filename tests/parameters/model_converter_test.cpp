// The 25 model and release converters: their order, the pairs they accept,
// and what they write into a target description.

#include <gtest/gtest.h>

#include "parameters/configuration_exchange.h"
#include "parameters/converter.h"
#include "parameters/converter_helpers.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"
#include "tests/parameters/description_fixture.h"

namespace dalu::parameters::test {
namespace {

// The number (1-25) of a registered converter, 0 for none.
int NumberOf(const TConverter* converter) {
  // Compares addresses, not names or types. The result is the index plus one, so index 4 is #5,
  // and the null pointer of a failed search ends as 0.
  const auto& registered = ConverterFactory().Registered();
  for (size_t i = 0; i < registered.size(); ++i) {
    if (registered[i].get() == converter) return static_cast<int>(i) + 1;
  }
  return 0;
}

// The order is part of the behaviour: the search takes the first converter that accepts, and the
// tests below pick converters by position. A new entry in the middle would shift the numbers after
// it.
TEST(ModelConverters, AreRegisteredInTheirFixedOrder) {
  std::vector<std::string> names;
  for (const auto& converter : ConverterFactory().Registered())
    names.push_back(converter->ClassName());
  EXPECT_EQ(names, (std::vector<std::string>{"TDrvConvXX00V3V3",
                                             "TDrvConvX00X000V3V3",
                                             "TDrvConvX000X00V3V3",
                                             "TAllConvXX00VXV3",
                                             "TDrvConvX00VXV3",
                                             "TDrvConvX000VXV3",
                                             "TSysConvV4V4",
                                             "TDrvConvXX00V4V4",
                                             "TDrvConv100XV4V4",
                                             "TDrvConvX00X000V4V4",
                                             "TDrvConvX001000V4V4",
                                             "TDrvConvX000X00V4V4",
                                             "TDrvConvX000100V4V4",
                                             "TAllConvKXKPXX00V4V4",
                                             "TDrvConvKXKPXX00V4V4",
                                             "TDrvConvKXKPX00X000V4V4",
                                             "TDrvConvKXKPX000X00V4V4",
                                             "TAllConvXX00V3V4",
                                             "TDrvConvXX00V3V4",
                                             "TDrvConvX00X000V3V4",
                                             "TDrvConvX000X00V3V4",
                                             "TAllConvXX00VXV4",
                                             "TDrvConvX00VXV4",
                                             "TDrvConvX000VXV4",
                                             "TKMConverterVXV4"}));
}

enum class Export { Full, DriveA, System };

// The mask keeps the top bits of a parameter id and the value is what they must equal. 0x8036 &
// 0xFC00 is 0x8000, drive A, while 0x8436 gives 0x8400 and falls outside. 0xC030 & 0xE000 is
// 0xC000, the system part. A full export uses 0 and 0, which any id satisfies.
std::pair<uint16_t, uint16_t> MaskAndValue(Export e) {
  switch (e) {
    case Export::DriveA:
      return {0xFC00, 0x8000};
    case Export::System:
      return {0xE000, 0xC000};
    default:
      return {0, 0};
  }
}

// Every description name the tables could name.
std::vector<std::string> AllTreeNames() {
  // 12 models in 4 releases and 3 applications make 51 names, hence 51 * 50 = 2550 ordered pairs
  // of different names for each converter.
  std::vector<std::string> names;
  for (const char* model : {"100KX", "200KX", "400KX", "1000KX", "2000KX", "4000KX", "130KP",
                            "230KP", "430KP", "1030KP", "2030KP", "4030KP"}) {
    for (const char* release : {"01", "02", "03", "04"})
      names.push_back(std::string(model) + release + ".INI");
  }
  for (const char* app : {"KM00.INI", "KM01.INI", "KM02.INI"}) names.push_back(app);
  return names;
}

// How many pairs of different trees each converter accepts, for the export
// its condition asks for; converters with a class condition accept no full
// configuration.
TEST(ModelConverters, AcceptTheNumberOfPairsOfTheirTables) {
  struct Case {
    int number;
    Export exportKind;
    int pairs;
  };
  // The counts are of ordered pairs, so A to B and B to A count separately. A changed count means
  // that a converter's table or its condition on the export has changed.
  const Case cases[] = {
      {1, Export::DriveA, 12},  {2, Export::DriveA, 9},   {3, Export::DriveA, 9},
      {4, Export::Full, 12},    {5, Export::DriveA, 18},  {6, Export::DriveA, 18},
      {7, Export::System, 60},  {8, Export::DriveA, 16},  {9, Export::DriveA, 8},
      {10, Export::DriveA, 14}, {11, Export::DriveA, 4},  {12, Export::DriveA, 14},
      {13, Export::DriveA, 4},  {14, Export::Full, 6},    {15, Export::DriveA, 18},
      {16, Export::DriveA, 9},  {17, Export::DriveA, 7},  {18, Export::Full, 6},
      {19, Export::DriveA, 18}, {20, Export::DriveA, 9},  {21, Export::DriveA, 9},
      {22, Export::Full, 12},   {23, Export::DriveA, 18}, {24, Export::DriveA, 18},
      {25, Export::Full, 3},
  };
  const std::vector<std::string> names = AllTreeNames();
  for (const Case& c : cases) {
    // Case numbers start at 1, the registry at 0.
    TConverter& converter = *ConverterFactory().Registered()[static_cast<size_t>(c.number - 1)];
    const auto [mask, value] = MaskAndValue(c.exportKind);
    int accepted = 0;
    int acceptedFull = 0;
    for (const std::string& from : names) {
      for (const std::string& to : names) {
        // Equal names need no model converter; the search answers them with the lossfree one, as
        // the next test checks.
        if (from == to) continue;
        if (converter.CanConvert(from, to, mask, value)) ++accepted;
        // Asked a second time as a full configuration, to show that a converter meant for one
        // drive or the system refuses it even for a pair in its table.
        if (converter.CanConvert(from, to, 0, 0)) ++acceptedFull;
      }
    }
    EXPECT_EQ(accepted, c.pairs) << "#" << c.number;
    // For the Full rows both counts come from the same question, so a 0 here would contradict
    // their expected pairs.
    if (c.exportKind != Export::Full) {
      EXPECT_EQ(acceptedFull, 0) << "#" << c.number;
    }
  }
}

TEST(ModelConverters, TheFirstAcceptingConverterWins) {
  struct Case {
    const char* from;
    const char* to;
    Export exportKind;
    int winner;
  };
  // A winner of 0 means that no converter accepts. The same pair can differ by export: 100KX03 to
  // 200KX04 is #19 for drive A, but has none as a full configuration. Direction counts too: KM00
  // to KM02 is accepted, KM01 to KM00 is not. The lower-case km00.ini shows that names match
  // whatever their case.
  const Case cases[] = {
      {"100KX03.INI", "200KX03.INI", Export::DriveA, 1},
      {"100KX03.INI", "1000KX03.INI", Export::DriveA, 2},
      {"1000KX03.INI", "100KX03.INI", Export::DriveA, 3},
      {"100KX01.INI", "100KX03.INI", Export::DriveA, 4},
      {"100KX01.INI", "100KX03.INI", Export::Full, 4},
      {"100KX01.INI", "200KX03.INI", Export::DriveA, 5},
      {"1000KX02.INI", "4000KX03.INI", Export::DriveA, 6},
      {"400KX04.INI", "4000KX04.INI", Export::System, 7},
      {"100KX04.INI", "400KX04.INI", Export::DriveA, 8},
      {"4000KX04.INI", "1000KX04.INI", Export::DriveA, 9},
      {"100KX04.INI", "1000KX04.INI", Export::DriveA, 10},
      {"200KX04.INI", "1000KX04.INI", Export::DriveA, 11},
      {"1000KX04.INI", "400KX04.INI", Export::DriveA, 12},
      {"2000KX04.INI", "100KX04.INI", Export::DriveA, 13},
      {"100KX04.INI", "130KP04.INI", Export::Full, 14},
      {"100KX04.INI", "130KP04.INI", Export::DriveA, 14},
      {"200KX04.INI", "430KP04.INI", Export::DriveA, 15},
      {"100KX04.INI", "1030KP04.INI", Export::DriveA, 16},
      {"1000KX04.INI", "130KP04.INI", Export::DriveA, 17},
      {"2000KX04.INI", "130KP04.INI", Export::DriveA, 0},
      {"100KX03.INI", "100KX04.INI", Export::Full, 18},
      {"100KX03.INI", "100KX04.INI", Export::DriveA, 18},
      {"100KX03.INI", "200KX04.INI", Export::DriveA, 19},
      {"100KX03.INI", "200KX04.INI", Export::Full, 0},
      {"100KX03.INI", "1000KX04.INI", Export::DriveA, 20},
      {"1000KX03.INI", "100KX04.INI", Export::DriveA, 21},
      {"100KX02.INI", "100KX04.INI", Export::Full, 22},
      {"100KX01.INI", "400KX04.INI", Export::DriveA, 23},
      {"2000KX02.INI", "1000KX04.INI", Export::DriveA, 24},
      {"km00.ini", "KM02.INI", Export::Full, 25},
      {"KM01.INI", "KM00.INI", Export::Full, 0},
  };
  for (const Case& c : cases) {
    const auto [mask, value] = MaskAndValue(c.exportKind);
    EXPECT_EQ(NumberOf(ConverterFactory().FindConverter(c.from, c.to, mask, value)), c.winner)
        << c.from << " -> " << c.to;
  }
  // Compared by address because NumberOf only knows the registered converters.
  EXPECT_EQ(ConverterFactory().FindConverter("100KX04.INI", "100KX04.INI", 0, 0),
            &ConverterFactory().Lossfree());
}

// A description of the fixtures with values held in memory.
struct Target {
  // The values come from the description file and not from the fake link. The application
  // description, if given, is appended to the same factory, so its 0xE000 ids are found beside the
  // drive and system ones.
  explicit Target(const char* base, const char* app = nullptr) {
    factory.Load(Fixture(std::string("descriptions/") + base), TParameterFactory::ftFileValues);
    if (app != nullptr) factory.Append(Fixture(std::string("descriptions/") + app));
  }
  int32_t Value(uint16_t id) { return ReadParameterValue(factory, id); }
  void Set(uint16_t id, int32_t value) { WriteParameterValue(factory, id, value); }

  // The order of these members matters: services is built on link and factory on services, and
  // they are destroyed in reverse.
  FakeDeviceLink link;
  TDeviceServices services{link};
  TParameterFactory factory{services};
};

// Runs one import through the converter: prepare, the tokens that the
// target lacks (id and value line), finalize.
void Convert(TConverter& converter, const TImportInfo& info, TParameterFactory& target,
             const std::vector<std::pair<uint16_t, std::string>>& tokens) {
  // Converters are shared by all tests through the registry and keep state during an import, so
  // what an earlier run left must go first.
  converter.Reset();
  converter.PrepareConvert(info, target);
  for (const auto& [id, value] : tokens) {
    // Each token gets a reader holding just its own value line. Reaching the end then proves that
    // the converter consumed that line; in a real file an unread value would be taken for the next
    // id.
    TConfigReader line = ConfigLines(value + "\n");
    converter.ConvertToken(id, line, target);
    EXPECT_TRUE(line.Eof()) << std::hex << id;
  }
  // Skipped when a token throws, and it may throw itself. In both cases the converter is left in
  // the middle of an import until the next Reset.
  converter.FinalizeConvert(target);
}

// The message of a token that the converter refuses, between a prepare and
// a reset.
std::string TokenError(TConverter& converter, const TImportInfo& info, TParameterFactory& target,
                       uint16_t id) {
  converter.Reset();
  converter.PrepareConvert(info, target);
  // Any value line will do, as the refusal depends on the id.
  TConfigReader line = ConfigLines("1\n");
  const std::string error = ErrorOf([&] { converter.ConvertToken(id, line, target); });
  // ErrorOf has caught the exception by now, so this runs after a refusal too and the shared
  // converter is left clean for its next user.
  converter.Reset();
  return error;
}

// File and device have the same id value, so drive A goes to drive A. The application trees stay
// empty. For another drive a test changes both id values.
TImportInfo DriveAInfo(const char* from, const char* to) {
  TImportInfo info;
  info.fileBaseTree = from;
  info.deviceBaseTree = to;
  info.idMask = 0xFC00;
  info.fileIdValue = 0x8000;
  info.deviceIdValue = 0x8000;
  return info;
}

// Searches with the file's id value, and throws when nothing accepts, so that a wrong pair fails
// its test with a message instead of dereferencing null.
TConverter& Winner(const TImportInfo& info) {
  TConverter* converter = ConverterFactory().FindConverter(info.fileBaseTree, info.deviceBaseTree,
                                                           info.idMask, info.fileIdValue);
  if (converter == nullptr) throw std::logic_error("no converter");
  return *converter;
}

TEST(ModelConverters, ListDDividesAndSetsTheFilterValuesOfTheDrivesThatTakePart) {
  Target target("100KX03.INI");
  // 100 makes the division visible and 0 checks that zero stays zero: the expected 12 is 100 / 8
  // with the fraction dropped.
  target.Set(0x8036, 100);
  target.Set(0x8037, 0);
  target.Set(0x8436, 100);
  const TImportInfo info = DriveAInfo("100KX01.INI", "100KX03.INI");
  // Taken by position because Winner would return #4 for this pair, which is registered earlier
  // and accepts drive A as well.
  TConverter& converter = *ConverterFactory().Registered()[4];  // #5: drive A of release 01
  Convert(converter, info, target.factory, {{0x802C, "5"}, {0x8078, "-3"}});
  EXPECT_EQ(target.Value(0x8036), 12);
  EXPECT_EQ(target.Value(0x8037), 0);
  EXPECT_EQ(target.Value(0x8130), 51);
  EXPECT_EQ(target.Value(0x8132), 24);
  EXPECT_EQ(target.Value(0x8436), 100);  // drive B takes no part
  // The message gives the id as four hexadecimal digits without a prefix.
  EXPECT_EQ(TokenError(converter, info, target.factory, 0x8067),
            "Illegal token: 8067. Conversion aborted");
}

TEST(ModelConverters, TheSystemConverterWritesThePowerLimitsOfTheTargetSize) {
  struct Case {
    const char* from;
    const char* to;
    std::vector<int32_t> limits;
  };
  // The limits follow the target, not the source: the 4000KX gets 412 and the 100KX 206 as the
  // first one.
  const Case cases[] = {
      {"400KX04.INI", "4000KX04.INI", {412, 744, 356, 775}},
      {"4000KX04.INI", "100KX04.INI", {206, 496, 178, 524}},
  };
  for (const Case& c : cases) {
    Target target(c.to);
    TImportInfo info;
    info.fileBaseTree = c.from;
    info.deviceBaseTree = c.to;
    // This mask covers 0xC030 to 0xC033, the four limits read below, and none of the drives' ids.
    info.idMask = 0xE000;
    info.fileIdValue = info.deviceIdValue = 0xC000;
    TConverter& converter = Winner(info);
    EXPECT_EQ(NumberOf(&converter), 7);
    // No tokens are sent, so the limits must come from the converter's own prepare and finalize
    // steps.
    Convert(converter, info, target.factory, {});
    EXPECT_EQ((std::vector<int32_t>{target.Value(0xC030), target.Value(0xC031),
                                    target.Value(0xC032), target.Value(0xC033)}),
              c.limits)
        << c.to;
  }
}

TEST(ModelConverters, KxToKpPassesOverTheSkippedDriveTokens) {
  Target target("130KP04.INI");
  TImportInfo info = DriveAInfo("100KX04.INI", "130KP04.INI");
  // Drive B on both sides: its ids are those of drive A plus 0x0400, so 0x8413 here corresponds to
  // 0x8013.
  info.fileIdValue = info.deviceIdValue = 0x8400;
  // By position again, since #14 comes first for this pair.
  TConverter& converter = *ConverterFactory().Registered()[14];  // #15
  converter.Reset();
  converter.PrepareConvert(info, target.factory);
  TConfigReader lines = ConfigLines("7\n8\n");
  converter.ConvertToken(0x8413, lines, target.factory);
  // Two lines went in and one is left: a token that is passed over must still consume its value
  // line, and no more than that.
  EXPECT_EQ(lines.RemainingLines(), 1);
  EXPECT_EQ(TokenError(converter, info, target.factory, 0x8420),
            "Illegal token: 8420. Conversion aborted");
  // Starts from a value other than the expected one, so that the write is visible. Bit 0 is set
  // before and after.
  target.Set(0x8600, 0x0001);
  Convert(converter, info, target.factory, {{0x841B, "3"}});
  EXPECT_EQ(target.Value(0x8408), 1);       // WriteDriveDefaults4b on drive B
  EXPECT_EQ(target.Value(0x8600), 0x7841);  // then WriteDriveDefaults4: the size begins with 1
  EXPECT_EQ(target.Value(0x8538), 1);
  EXPECT_EQ(target.Value(0x8008), 0);  // drive A takes no part
}

// The gain arrives as a token but is written in finalize, so the converter has to hold it between
// the two calls. The three imports on one converter check when it is written and that it does not
// outlive its import.
TEST(ModelConverters, SmallToLargeKeepsTheGainsOfTheImportAtHand) {
  Target target("1000KX04.INI");
  const TImportInfo info = DriveAInfo("100KX04.INI", "1000KX04.INI");
  TConverter& converter = Winner(info);
  EXPECT_EQ(NumberOf(&converter), 10);
  target.Set(0x8039, 5);
  // With 0x8067 sent as 3, the 77 sent for 0x811C ends up in 0x8039.
  Convert(converter, info, target.factory, {{0x8067, "3"}, {0x811C, "77"}});
  EXPECT_EQ(target.Value(0x8039), 77);
  // The next import sends no gains: nothing from the last one is written.
  target.Set(0x8039, 5);
  // The Reset inside Convert has to drop the held 3 and 77; otherwise 0x8039 would become 77
  // again.
  Convert(converter, info, target.factory, {});
  EXPECT_EQ(target.Value(0x8039), 5);
  // The same gain with 2 instead of 3 for 0x8067 is not written, so 0x8039 keeps its 5.
  Convert(converter, info, target.factory, {{0x8067, "2"}, {0x811C, "77"}});
  EXPECT_EQ(target.Value(0x8039), 5);
}

TEST(ModelConverters, LargeToSmallClampsListCAndLeavesOutWhatASmallKpLacks) {
  Target target("130KP04.INI");
  const TImportInfo info = DriveAInfo("1030KP04.INI", "130KP04.INI");
  TConverter& converter = Winner(info);
  EXPECT_EQ(NumberOf(&converter), 12);
  // Each value lies outside what the small target is expected to hold: 200 comes down to 128, -100
  // up to -64, 90 down to 85, and 129, just one too many, to 128. With no tokens sent, the
  // converter has to correct values already in the target.
  target.Set(0x8068, 200);
  target.Set(0x8066, -100);
  target.Set(0x8067, 1);
  target.Set(0x8039, 90);
  target.Set(0x811C, 129);
  Convert(converter, info, target.factory, {});
  EXPECT_EQ(target.Value(0x8068), 128);
  EXPECT_EQ(target.Value(0x8066), -64);
  // Set to 1 above and expected to be cleared, not clamped.
  EXPECT_EQ(target.Value(0x8067), 0);
  EXPECT_EQ(target.Value(0x8039), 85);
  EXPECT_EQ(target.Value(0x811C), 128);
}

TEST(ModelConverters, MotorApplicationTablesMoveIntoTheDrives) {
  Target target("100KX04.INI", "KM01.INI");
  // The base trees are equal, so the application is the one difference, and the converter is
  // looked up by the application names.
  TImportInfo info;
  info.fileBaseTree = info.deviceBaseTree = "100KX04.INI";
  info.fileAppTree = "KM00.INI";
  info.deviceAppTree = "KM01.INI";
  TConverter& converter = *ConverterFactory().FindConverter("KM00.INI", "KM01.INI", 0, 0);
  // The kinds must be in the target before the import, because they decide which table entries a
  // drive receives.
  target.Set(0x8000, 0x3000);
  target.Set(0x8400, 0x1000);
  std::vector<std::pair<uint16_t, std::string>> tokens;
  // Sixteen entries, 0xE004 to 0xE013, with values 500 to 515, so that a result tells which entry
  // it came from: 506 is entry 6, sent as 0xE00A.
  for (uint16_t i = 0; i < 16; ++i) tokens.emplace_back(0xE004 + i, std::to_string(500 + i));
  tokens.emplace_back(0xE031, "1");
  tokens.emplace_back(0xE0AA, "9");
  Convert(converter, info, target.factory, tokens);
  EXPECT_EQ(target.Value(0x8133), 500);  // drive A, kind 0x3000
  EXPECT_EQ(target.Value(0x8130), 501);
  // Drive B takes entries 6 and 7, while drive A with its other kind takes 0 and 1.
  EXPECT_EQ(target.Value(0x8533), 506);  // drive B, kind 0x1000
  EXPECT_EQ(target.Value(0x8530), 507);
  // The conversion reaches beyond the drives: this system parameter and the top bit of 0xC001 are
  // changed as well.
  EXPECT_EQ(target.Value(0xC068), 2);
  EXPECT_EQ(target.Value(0xC001) & 0x8000, 0);

  Target km02("100KX04.INI", "KM02.INI");
  // Something other than 0, so that the 0 expected at the end proves a write.
  km02.Set(0xE035, 7);
  TConverter& mode2 = *ConverterFactory().FindConverter("KM01.INI", "KM02.INI", 0, 0);
  // On this target 0xE004 is refused, although the import into KM01 above accepted it.
  EXPECT_EQ(TokenError(mode2, info, km02.factory, 0xE004),
            "Illegal token: E004. Conversion aborted");
  Convert(mode2, info, km02.factory, {});
  EXPECT_EQ(km02.Value(0xE035), 0);
}

// The finalize steps write parameters that the target may lack: that is an
// error with its message, not a crash.
TEST(ModelConverters, AFinalizeOnAMissingParameterRaises) {
  // Deliberately the release 03 description, while the import info names 100KX04 as the device:
  // the finalize for release 04 then meets a parameter that is not there.
  Target target("100KX03.INI");
  const TImportInfo info = DriveAInfo("200KX04.INI", "100KX04.INI");
  TConverter& converter = Winner(info);
  EXPECT_EQ(NumberOf(&converter), 9);
  EXPECT_EQ(ErrorOf([&] { Convert(converter, info, target.factory, {}); }),
            "Parameter does not exist!");
  // The exception left Convert in the middle of an import, so the shared converter is reset here
  // for the tests that follow.
  converter.Reset();
}

TEST(ModelConverters, ALossfreeConversionAsksNothing) {
  TImportInfo info = DriveAInfo("100KX04.INI", "400KX04.INI");
  // No description is loaded: the names and the id range in the info are enough for the choice.
  // 100KX to 400KX goes through without a question, while 100KX to 1000KX has to be confirmed as a
  // conversion.
  EXPECT_EQ(ChooseImport(info, ConverterFactory()).question, TImportChoice::Question::None);
  info = DriveAInfo("100KX04.INI", "1000KX04.INI");
  EXPECT_EQ(ChooseImport(info, ConverterFactory()).question, TImportChoice::Question::Convert);
}

TEST(ModelConverters, AFullConfigurationWithoutApplicationsTakesTheBaseConverterAlone) {
  TImportInfo info;
  info.fileBaseTree = "100KX03.INI";
  info.deviceBaseTree = "100KX04.INI";
  // The trees compare as compound, yet with both application names empty there is nothing to
  // combine. A number other than 0 shows that the registered converter itself is returned, not one
  // composed around it.
  EXPECT_EQ(info.CompareTrees(), TImportInfo::kCompound);
  EXPECT_EQ(NumberOf(ConverterFactory().ChooseConverter(info)), 18);
}

}  // namespace
}  // namespace dalu::parameters::test
