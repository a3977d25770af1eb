// The model and release converters, registered in their fixed order, and
// their pair tables.

#include <algorithm>
#include <span>

#include "parameters/configuration_file.h"
#include "parameters/converter.h"
#include "parameters/converter_helpers.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/numbers.h"

namespace dalu::parameters {
namespace {

// Pair tables. Release-03 tables: one "FROM.INI TO.INI" pair per row.
// Release-04 tables: rows of "FROM:TO" pairs without extension, separated
// by ",". The second row of #15 repeats 200KX04:430KP04 as it always did.
// #1: 12 pairs
constexpr const char* kPairs1[] = {
    "100KX03.INI 200KX03.INI",   "100KX03.INI 400KX03.INI",   "200KX03.INI 100KX03.INI",
    "200KX03.INI 400KX03.INI",   "400KX03.INI 100KX03.INI",   "400KX03.INI 200KX03.INI",
    "1000KX03.INI 2000KX03.INI", "1000KX03.INI 4000KX03.INI", "2000KX03.INI 1000KX03.INI",
    "2000KX03.INI 4000KX03.INI", "4000KX03.INI 1000KX03.INI", "4000KX03.INI 2000KX03.INI",
};
// #2: 9 pairs
constexpr const char* kPairs2[] = {
    "100KX03.INI 1000KX03.INI", "100KX03.INI 2000KX03.INI", "100KX03.INI 4000KX03.INI",
    "200KX03.INI 1000KX03.INI", "200KX03.INI 2000KX03.INI", "200KX03.INI 4000KX03.INI",
    "400KX03.INI 1000KX03.INI", "400KX03.INI 2000KX03.INI", "400KX03.INI 4000KX03.INI",
};
// #3: 9 pairs
constexpr const char* kPairs3[] = {
    "1000KX03.INI 100KX03.INI", "1000KX03.INI 200KX03.INI", "1000KX03.INI 400KX03.INI",
    "2000KX03.INI 100KX03.INI", "2000KX03.INI 200KX03.INI", "2000KX03.INI 400KX03.INI",
    "4000KX03.INI 100KX03.INI", "4000KX03.INI 200KX03.INI", "4000KX03.INI 400KX03.INI",
};
// #4: 12 pairs
constexpr const char* kPairs4[] = {
    "100KX01.INI 100KX03.INI",   "100KX02.INI 100KX03.INI",   "200KX01.INI 200KX03.INI",
    "200KX02.INI 200KX03.INI",   "400KX01.INI 400KX03.INI",   "400KX02.INI 400KX03.INI",
    "1000KX01.INI 1000KX03.INI", "1000KX02.INI 1000KX03.INI", "2000KX01.INI 2000KX03.INI",
    "2000KX02.INI 2000KX03.INI", "4000KX01.INI 4000KX03.INI", "4000KX02.INI 4000KX03.INI",
};
// #5: 18 pairs
constexpr const char* kPairs5[] = {
    "100KX01.INI 100KX03.INI", "100KX01.INI 200KX03.INI", "100KX01.INI 400KX03.INI",
    "100KX02.INI 100KX03.INI", "100KX02.INI 200KX03.INI", "100KX02.INI 400KX03.INI",
    "200KX01.INI 100KX03.INI", "200KX01.INI 200KX03.INI", "200KX01.INI 400KX03.INI",
    "200KX02.INI 100KX03.INI", "200KX02.INI 200KX03.INI", "200KX02.INI 400KX03.INI",
    "400KX01.INI 100KX03.INI", "400KX01.INI 200KX03.INI", "400KX01.INI 400KX03.INI",
    "400KX02.INI 100KX03.INI", "400KX02.INI 200KX03.INI", "400KX02.INI 400KX03.INI",
};
// #6: 18 pairs
constexpr const char* kPairs6[] = {
    "1000KX01.INI 1000KX03.INI", "1000KX01.INI 2000KX03.INI", "1000KX01.INI 4000KX03.INI",
    "1000KX02.INI 1000KX03.INI", "1000KX02.INI 2000KX03.INI", "1000KX02.INI 4000KX03.INI",
    "2000KX01.INI 1000KX03.INI", "2000KX01.INI 2000KX03.INI", "2000KX01.INI 4000KX03.INI",
    "2000KX02.INI 1000KX03.INI", "2000KX02.INI 2000KX03.INI", "2000KX02.INI 4000KX03.INI",
    "4000KX01.INI 1000KX03.INI", "4000KX01.INI 2000KX03.INI", "4000KX01.INI 4000KX03.INI",
    "4000KX02.INI 1000KX03.INI", "4000KX02.INI 2000KX03.INI", "4000KX02.INI 4000KX03.INI",
};
// #7: 60 pairs
constexpr const char* kPairs7[] = {
    "100KX04:200KX04,100KX04:400KX04,100KX04:1000KX04,100KX04:2000KX04,100KX04:4000KX04",
    "200KX04:100KX04,200KX04:400KX04,200KX04:1000KX04,200KX04:2000KX04,200KX04:4000KX04",
    "400KX04:100KX04,400KX04:200KX04,400KX04:1000KX04,400KX04:2000KX04,400KX04:4000KX04",
    "1000KX04:100KX04,1000KX04:200KX04,1000KX04:400KX04,1000KX04:2000KX04,1000KX04:4000KX04",
    "2000KX04:100KX04,2000KX04:200KX04,2000KX04:400KX04,2000KX04:1000KX04,2000KX04:4000KX04",
    "4000KX04:100KX04,4000KX04:200KX04,4000KX04:400KX04,4000KX04:1000KX04,4000KX04:2000KX04",
    "130KP04:230KP04,130KP04:430KP04,130KP04:1030KP04,130KP04:2030KP04,130KP04:4030KP04",
    "230KP04:130KP04,230KP04:430KP04,230KP04:1030KP04,230KP04:2030KP04,230KP04:4030KP04",
    "430KP04:130KP04,430KP04:230KP04,430KP04:1030KP04,430KP04:2030KP04,430KP04:4030KP04",
    "1030KP04:130KP04,1030KP04:230KP04,1030KP04:430KP04,1030KP04:2030KP04,1030KP04:4030KP04",
    "2030KP04:130KP04,2030KP04:230KP04,2030KP04:430KP04,2030KP04:1030KP04,2030KP04:4030KP04",
    "4030KP04:130KP04,4030KP04:230KP04,4030KP04:430KP04,4030KP04:1030KP04,4030KP04:2030KP04",
};
// #8: 16 pairs
constexpr const char* kPairs8[] = {
    "100KX04:200KX04,100KX04:400KX04",     "400KX04:200KX04",   "200KX04:400KX04",
    "1000KX04:2000KX04,1000KX04:4000KX04", "4000KX04:2000KX04", "2000KX04:4000KX04",
    "130KP04:230KP04,130KP04:430KP04",     "430KP04:230KP04",   "230KP04:430KP04",
    "1030KP04:2030KP04,1030KP04:4030KP04", "4030KP04:2030KP04", "2030KP04:4030KP04",
};
// #9: 8 pairs
constexpr const char* kPairs9[] = {
    "200KX04:100KX04", "400KX04:100KX04", "2000KX04:1000KX04", "4000KX04:1000KX04",
    "230KP04:130KP04", "430KP04:130KP04", "2030KP04:1030KP04", "4030KP04:1030KP04",
};
// #10: 14 pairs
constexpr const char* kPairs10[] = {
    "100KX04:1000KX04,100KX04:2000KX04,100KX04:4000KX04",
    "200KX04:2000KX04,200KX04:4000KX04",
    "400KX04:2000KX04,400KX04:4000KX04",
    "130KP04:1030KP04,130KP04:2030KP04,130KP04:4030KP04",
    "230KP04:2030KP04,230KP04:4030KP04",
    "430KP04:2030KP04,430KP04:4030KP04",
};
// #11: 4 pairs
constexpr const char* kPairs11[] = {
    "200KX04:1000KX04",
    "400KX04:1000KX04",
    "230KP04:1030KP04",
    "430KP04:1030KP04",
};
// #12: 14 pairs
constexpr const char* kPairs12[] = {
    "1000KX04:100KX04,1000KX04:200KX04,1000KX04:400KX04",
    "2000KX04:200KX04,2000KX04:400KX04",
    "4000KX04:200KX04,4000KX04:400KX04",
    "1030KP04:130KP04,1030KP04:230KP04,1030KP04:430KP04",
    "2030KP04:230KP04,2030KP04:430KP04",
    "4030KP04:230KP04,4030KP04:430KP04",
};
// #13: 4 pairs
constexpr const char* kPairs13[] = {
    "2000KX04:100KX04",
    "4000KX04:100KX04",
    "2030KP04:130KP04",
    "4030KP04:130KP04",
};
// #14: 6 pairs
constexpr const char* kPairs14[] = {
    "100KX04:130KP04",   "200KX04:230KP04",   "400KX04:430KP04",
    "1000KX04:1030KP04", "2000KX04:2030KP04", "4000KX04:4030KP04",
};
// #15: 19 pairs
constexpr const char* kPairs15[] = {
    "100KX04:130KP04,100KX04:230KP04,100KX04:430KP04,200KX04:130KP04,200KX04:230KP04,200KX04:"
    "430KP04,400KX04:130KP04,400KX04:230KP04,400KX04:430KP04",
    "1000KX04:1030KP04,1000KX04:2030KP04,1000KX04:4030KP04,2000KX04:1030KP04,2000KX04:2030KP04,"
    "2000KX04:4030KP04,4000KX04:1030KP04,4000KX04:2030KP04,4000KX04:4030KP04,200KX04:430KP04",
};
// #16: 9 pairs
constexpr const char* kPairs16[] = {
    "100KX04:1030KP04,100KX04:2030KP04,100KX04:4030KP04",
    "200KX04:1030KP04,200KX04:2030KP04,200KX04:4030KP04",
    "400KX04:1030KP04,400KX04:2030KP04,400KX04:4030KP04",
};
// #17: 7 pairs
constexpr const char* kPairs17[] = {
    "1000KX04:130KP04,1000KX04:230KP04,1000KX04:430KP04",
    "2000KX04:230KP04,2000KX04:430KP04",
    "4000KX04:230KP04,4000KX04:430KP04",
};
// #18: 6 pairs
constexpr const char* kPairs18[] = {
    "100KX03:100KX04",   "200KX03:200KX04",   "400KX03:400KX04",
    "1000KX03:1000KX04", "2000KX03:2000KX04", "4000KX03:4000KX04",
};
// #19: 18 pairs
constexpr const char* kPairs19[] = {
    "100KX03:100KX04,100KX03:200KX04,100KX03:400KX04",
    "200KX03:100KX04,200KX03:200KX04,200KX03:400KX04",
    "400KX03:100KX04,400KX03:200KX04,400KX03:400KX04",
    "1000KX03:1000KX04,1000KX03:2000KX04,1000KX03:4000KX04",
    "2000KX03:1000KX04,2000KX03:2000KX04,2000KX03:4000KX04",
    "4000KX03:1000KX04,4000KX03:2000KX04,4000KX03:4000KX04",
};
// #20: 9 pairs
constexpr const char* kPairs20[] = {
    "100KX03:1000KX04,100KX03:2000KX04,100KX03:4000KX04",
    "200KX03:1000KX04,200KX03:2000KX04,200KX03:4000KX04",
    "400KX03:1000KX04,400KX03:2000KX04,400KX03:4000KX04",
};
// #21: 9 pairs
constexpr const char* kPairs21[] = {
    "1000KX03:100KX04,1000KX03:200KX04,1000KX03:400KX04",
    "2000KX03:100KX04,2000KX03:200KX04,2000KX03:400KX04",
    "4000KX03:100KX04,4000KX03:200KX04,4000KX03:400KX04",
};
// #22: 12 pairs
constexpr const char* kPairs22[] = {
    "100KX01:100KX04",   "100KX02:100KX04",   "200KX01:200KX04",   "200KX02:200KX04",
    "400KX01:400KX04",   "400KX02:400KX04",   "1000KX01:1000KX04", "1000KX02:1000KX04",
    "2000KX01:2000KX04", "2000KX02:2000KX04", "4000KX01:4000KX04", "4000KX02:4000KX04",
};
// #23: 18 pairs
constexpr const char* kPairs23[] = {
    "100KX01:100KX04,100KX01:200KX04,100KX01:400KX04",
    "100KX02:100KX04,100KX02:200KX04,100KX02:400KX04",
    "200KX01:100KX04,200KX01:200KX04,200KX01:400KX04",
    "200KX02:100KX04,200KX02:200KX04,200KX02:400KX04",
    "400KX01:100KX04,400KX01:200KX04,400KX01:400KX04",
    "400KX02:100KX04,400KX02:200KX04,400KX02:400KX04",
};
// #24: 18 pairs
constexpr const char* kPairs24[] = {
    "1000KX01:1000KX04,1000KX01:2000KX04,1000KX01:4000KX04",
    "1000KX02:1000KX04,1000KX02:2000KX04,1000KX02:4000KX04",
    "2000KX01:1000KX04,2000KX01:2000KX04,2000KX01:4000KX04",
    "2000KX02:1000KX04,2000KX02:2000KX04,2000KX02:4000KX04",
    "4000KX01:1000KX04,4000KX01:2000KX04,4000KX01:4000KX04",
    "4000KX02:1000KX04,4000KX02:2000KX04,4000KX02:4000KX04",
};

// Release03 rows are compared whole with one "FROM TO" string. Release04 rows can hold several
// pairs, so they go to MatchConversionPair, which gets the whole span of rows.
enum class TableForm { Release03, Release04 };
// Which ids a table is meant for, besides the name pair. With None a Release03 table is decided by
// the pair alone; a Release04 table still passes mask and value on to MatchConversionPair.
enum class Condition { None, DriveClass, SystemClass };

// The span does not own its rows. It may be copied freely because the kPairs arrays have static
// storage and outlive each converter made from them.
struct PairTable {
  std::span<const char* const> rows;
  TableForm form;
  Condition condition;
};

// 0xE000 selects the top three bits of an id, and 0xC000 to 0xDFFF are exactly the ids where these
// are 110. So mask 0xE000 with 0xC030 passes, while 0xE004, or the same 0xC030 under another mask,
// does not.
bool IsSystemClass(uint16_t idMask, uint16_t idValue) {
  return idMask == 0xE000 && idValue >= 0xC000 && idValue <= 0xDFFF;
}

bool TableAccepts(const PairTable& table, const std::string& from, const std::string& to,
                  uint16_t idMask, uint16_t idValue) {
  // Tested before the two forms part, because MatchConversionPair is told about the drive
  // condition but not about this one. Further down, a Release04 table would be accepted for ids
  // outside the system class.
  if (table.condition == Condition::SystemClass && !IsSystemClass(idMask, idValue)) return false;
  const bool driveClass = table.condition == Condition::DriveClass;
  // The drive condition travels along as a flag here, so the IsDriveClass test below is reached by
  // Release03 tables alone.
  if (table.form == TableForm::Release04)
    return MatchConversionPair(table.rows, from, to, idMask, idValue, driveClass);
  if (driveClass && !IsDriveClass(idMask, idValue)) return false;
  // The match is exact, extension and single blank included. "100KX03.INI" and "200KX03.INI" join
  // to the first row of kPairs1, and swapping the two gives a different row, so each direction
  // needs its own entry.
  const std::string pair = UpperCaseName(from + " " + to);
  return std::any_of(table.rows.begin(), table.rows.end(),
                     [&](const char* row) { return pair == row; });
}

// Facts of the controller's base description that some converters use.
bool SmallModel(const std::string& tree) { return tree.size() != 12; }  // a three-digit size
// Looks at the fourth and fifth character, so "130KP04" gives "KP" and true, while "1030KP04"
// gives "0K" and false. The length test comes first because substr throws when its start lies
// beyond the end.
bool SmallKpModel(const std::string& tree) { return tree.size() > 4 && tree.substr(3, 2) == "KP"; }
// True for 100, 130, 1000 and 1030 alike, so it tells nothing about small or large; an empty tree
// gives false.
bool SizeBeginsWith1(const std::string& tree) { return !tree.empty() && tree[0] == '1'; }

// Drive tokens that the release 01 and 02 descriptions have and later
// releases lack.
constexpr uint16_t kSmallDropped[] = {0x802C, 0x8038, 0x804A, 0x8050, 0x8051,
                                      0x8052, 0x805E, 0x8062, 0x8077, 0x8078};
// Not a superset of the small list: 0x8067 is dropped here but aborts there, and for 0x8077 and
// 0x8078 it is the other way round. Entries are base ids, as Drop strips the drive number before
// it searches.
constexpr uint16_t kLargeDropped[] = {0x802C, 0x8038, 0x804A, 0x8050, 0x8051,
                                      0x8052, 0x805E, 0x8062, 0x8067};

// The members stand for the ids 0xC030 to 0xC033 and are filled by position in the constants
// below, so their order must not change.
struct SystemLimits {
  int32_t c030, c031, c032, c033;
};
// TAllConverter writes the same four numbers to 0xC034 to 0xC037 for controllers of either size;
// keep both places in step.
constexpr SystemLimits kSmallSystem{206, 496, 178, 524};
constexpr SystemLimits kLargeSystem03{412, 744, 356, 786};
// Differs from the release 03 set in the last value alone, 775 instead of 786. The V3ToV4 branch
// of TAllConverter relies on this and rewrites just 0xC033.
constexpr SystemLimits kLargeSystem04{412, 744, 356, 775};

void WriteSystemLimits(TParameterFactory& target, const SystemLimits& limits) {
  WriteParameterValue(target, 0xC030, limits.c030);
  WriteParameterValue(target, 0xC031, limits.c031);
  WriteParameterValue(target, 0xC032, limits.c032);
  WriteParameterValue(target, 0xC033, limits.c033);
}

// The ids whose top three bits are 100. TAllConverter uses this range to decide which tokens go to
// its drive converter.
bool IsDriveId(uint16_t id) { return id >= 0x8000 && id <= 0x9FFF; }

// How a drive converter treats the tokens that the target lacks.
enum class Tokens {
  Abort,
  KeepGains,          // 0x8067 (bit 0) and 0x811C kept per drive
  DropRelease2Small,  // the small-model list dropped, others abort
  DropRelease2Large,
  SkipThenAbort,  // IsSkippedToken, others abort
  SkipThenKeep,   // IsSkippedToken, others as KeepGains
};

// Steps of the finalize, run in order after the base step.
enum class Step {
  // Needs a token mode that calls KeepGain; without one the kept bits stay 0 and the step writes
  // nothing.
  KeptGains,  // 0x8039 := the kept 0x811C where 0x8067 bit 0 was kept
  ClampC,     // clamp list C (without four ids on a small KP target)
  ListD,
  Defaults4,
  Defaults4b,
  Defaults4IfSize1,
  SystemLimits04,
};

// Everything that sets one drive converter apart from another, so a new one needs a recipe and no
// new class. The class name is stored as a bare pointer and must be a string literal or live as
// long. An empty finalize list leaves just the base step.
struct Recipe {
  const char* className;
  PairTable table;
  bool lossfree;
  Tokens tokens;
  std::vector<Step> finalize;
};

// A drive converter made from its pair table, its token handling and its
// finalize steps.
class TRecipeConverter : public TDriveConverter {
public:
  // The base is initialized before the members, so lossfree is read while the recipe is still
  // whole; the move happens afterwards.
  explicit TRecipeConverter(Recipe recipe)
      : TDriveConverter(recipe.lossfree), recipe_(std::move(recipe)) {}

  std::string ClassName() const override { return recipe_.className; }

  // Keeps nothing from the match, so it can be asked for many pairs in a row without affecting a
  // later conversion.
  bool CanConvert(const std::string& from, const std::string& to, uint16_t idMask,
                  uint16_t fileIdValue) override {
    return TableAccepts(recipe_.table, from, to, idMask, fileIdValue);
  }

  // Must run before the first token. Clearing the kept gains stops values of an earlier import
  // from being written to this target, and the three flags taken from the base tree steer the
  // finalize steps.
  void PrepareConvert(const TImportInfo& info, TParameterFactory& target) override {
    TDriveConverter::PrepareConvert(info, target);
    ClearKept();
    small_ = SmallModel(info.deviceBaseTree);
    smallKpTarget_ = SmallKpModel(info.deviceBaseTree);
    sizeBeginsWith1_ = SizeBeginsWith1(info.deviceBaseTree);
  }

  // A tolerated token has to use up its value as well: KeepGain and Drop each take one line from
  // the reader, otherwise that value would be read as the next entry.
  void ConvertToken(uint16_t id, TConfigReader& file, TParameterFactory&) override {
    switch (recipe_.tokens) {
      case Tokens::Abort:
        Abort(id);
      case Tokens::KeepGains:
        KeepGain(id, file);
        return;
      case Tokens::DropRelease2Small:
        Drop(id, file, kSmallDropped);
        return;
      case Tokens::DropRelease2Large:
        Drop(id, file, kLargeDropped);
        return;
      case Tokens::SkipThenAbort:
        if (!IsSkippedToken(id, file)) Abort(id);
        return;
      case Tokens::SkipThenKeep:
        // IsSkippedToken is asked first, so a token it claims never reaches the kept gains, and
        // KeepGain aborts on whatever is neither skipped nor a gain.
        if (!IsSkippedToken(id, file)) KeepGain(id, file);
        return;
    }
  }

  // The steps work on values already imported into the target, and each sees what the one before
  // wrote. Recipes therefore list the scaling or clamping steps ahead of the default writers,
  // whose values then stand.
  void FinalizeConvert(TParameterFactory& target) override {
    TDriveConverter::FinalizeConvert(target);
    for (const Step step : recipe_.finalize) Run(step, target);
  }

  // Clears what a conversion has gathered but keeps the recipe, so the same object can serve again
  // after the next PrepareConvert.
  void Reset() override {
    TDriveConverter::Reset();
    ClearKept();
    small_ = smallKpTarget_ = sizeBeginsWith1_ = false;
  }

private:
  // A zero bit means "nothing kept", which is why clearing is enough to turn the KeptGains step
  // off for each drive.
  void ClearKept() {
    keptBit_.fill(0);
    keptValue_.fill(0);
  }

  // Remembers the two gains per drive until the finalize. If drive 1 has 0x8067 = 3 and 0x811C =
  // 100, bit 0 of 3 is 1 and KeptGains later writes 100 to 0x8039 of drive 1. With 0x8067 = 2 the
  // bit is 0 and the 100 is forgotten. The two tokens may come in either order.
  void KeepGain(uint16_t id, TConfigReader& file) {
    const uint16_t token = id;
    int drive = 0;
    // Takes the drive number out of id in place, so the comparisons below see the base id. The
    // untouched copy in token lets Abort report the id as it stood in the file.
    SplitDriveFromId(id, drive);
    // The drive number is checked before it is used as an index, since both arrays hold exactly
    // kDrives entries.
    if ((id != 0x8067 && id != 0x811C) || drive >= kDrives) Abort(token);
    const auto value = static_cast<uint16_t>(rtl::StrToInt(file.NextLine()));
    if (id == 0x8067)
      keptBit_[static_cast<size_t>(drive)] = value & 1;
    else
      keptValue_[static_cast<size_t>(drive)] = value;
  }

  // Searches with the base id, so one list entry covers that token for each drive, but aborts with
  // the full id so that the drive is not lost from the report.
  static void Drop(uint16_t id, TConfigReader& file, std::span<const uint16_t> dropped) {
    uint16_t base = id;
    int drive = 0;
    SplitDriveFromId(base, drive);
    if (std::find(dropped.begin(), dropped.end(), base) == dropped.end()) Abort(id);
    // The value is thrown away; the call is needed to move the reader on to the next entry.
    file.NextLine();
  }

  void Run(Step step, TParameterFactory& target) {
    switch (step) {
      case Step::KeptGains:
        ForTakingPart([&](int drive) {
          // A drive without a 0x8067 token has bit 0 and keeps its 0x8039. Where the bit was set
          // but no 0x811C came, the kept value is still 0 and 0 is written.
          if (keptBit_[static_cast<size_t>(drive)] == 1)
            WriteParameterValue(target, ComposeDriveId(0x8039, drive),
                                keptValue_[static_cast<size_t>(drive)]);
        });
        break;
      case Step::ClampC:
        ForTakingPart([&](int drive) { ClampListC(target, drive); });
        break;
      case Step::ListD:
        ForTakingPart([&](int drive) { ListD(target, drive); });
        break;
      case Step::Defaults4:
        WriteDriveDefaults4(target, *this);
        break;
      case Step::Defaults4b:
        WriteDriveDefaults4b(target, *this);
        break;
      case Step::Defaults4IfSize1:
        // Adds the Defaults4 values for a target such as 130KP04 or 1030KP04 and leaves 230KP04 or
        // 4030KP04 without them.
        if (sizeBeginsWith1_) WriteDriveDefaults4(target, *this);
        break;
      case Step::SystemLimits04:
        // The large set is the release 04 one, so this step fits tables whose targets are of
        // release 04.
        WriteSystemLimits(target, small_ ? kSmallSystem : kLargeSystem04);
        break;
    }
  }

  // Visits the drives in rising order and passes over those for which DriveTakesPart is false, so
  // steps built on it leave the settings of other drives alone.
  template <typename Action>
  void ForTakingPart(Action action) const {
    for (int drive = 0; drive < kDrives; ++drive) {
      if (DriveTakesPart(drive)) action(drive);
    }
  }

  // Brings values into the ranges used after a change from a large to a small model. On a small KP
  // target just 0x8068 and 0x8069 of the first six ids are touched.
  void ClampListC(TParameterFactory& target, int drive) const {
    const bool leaveOutFour = smallKpTarget_;
    for (const uint16_t id : {0x8068, 0x8069, 0x806A, 0x806B, 0x801D, 0x801E}) {
      const bool missingOnSmallKp = id == 0x806A || id == 0x806B || id == 0x801D || id == 0x801E;
      if (!(leaveOutFour && missingOnSmallKp))
        ClampDriveParameterValue(target, static_cast<uint16_t>(id), drive, -128, 128);
    }
    // With both bounds 0 the parameter ends up 0 whatever was imported. The next line works as a
    // usual clamp: 100 becomes 85 and 40 stays.
    ClampDriveParameterValue(target, 0x8067, drive, 0, 0);
    ClampDriveParameterValue(target, 0x8039, drive, 0, 85);
    ClampDriveParameterValue(target, 0x811C, drive, 0, 128);
    ClampDriveParameterValue(target, 0x8066, drive, -64, 64);
    ClampDriveParameterValue(target, 0x8076, drive, -128, 128);
  }

  // Must run once per import, as it scales in place: a second run would divide by 8 again, 64 in
  // total.
  static void ListD(TParameterFactory& target, int drive) {
    for (const uint16_t id : {0x8036, 0x8037}) {
      const uint16_t driveId = ComposeDriveId(id, drive);
      const int32_t value = ReadParameterValue(target, driveId);
      // Integer division drops the remainder, so 100 becomes 12 and 7 becomes 0. A zero is left
      // out because dividing it would change nothing.
      if (value != 0) WriteParameterValue(target, driveId, value / 8);
    }
    // Fixed values, written without looking at the old ones, so anything imported for these ids is
    // replaced.
    for (const auto& [id, value] : {std::pair<uint16_t, int32_t>{0x8121, 0},
                                    {0x8122, 0},
                                    {0x8130, 51},
                                    {0x8131, 0},
                                    {0x8132, 24},
                                    {0x8133, 51},
                                    {0x8134, 0}})
      WriteParameterValue(target, ComposeDriveId(id, drive), value);
  }

  Recipe recipe_;
  // Bit 0 of 0x8067 per drive, so either 0 or 1; 1 allows the kept value to be written.
  std::array<uint16_t, kDrives> keptBit_{};
  // The 0x811C value per drive, cut to 16 bits, which counts only where the kept bit is 1.
  std::array<uint16_t, kDrives> keptValue_{};
  bool small_ = false;
  bool smallKpTarget_ = false;
  bool sizeBeginsWith1_ = false;
};

// The converters of whole configurations (ids of every kind) that hand the
// drive tokens to a drive converter: #4 and #22 choose it by the size of
// the controller, #14 and #18 always use the same one.
class TAllConverter : public TDriveConverter {
public:
  // Decides which system values the finalize writes, and whether the token 0xC039 is dropped or
  // aborts.
  enum class Kind { ReleasesToV3, KxToKp, V3ToV4, ReleasesToV4 };

  // The drive converters are borrowed, not owned, and must outlive this object. The same one may
  // be given twice; the controller size then makes no difference to which is used.
  TAllConverter(const char* className, PairTable table, Kind kind, TConverter& smallDrives,
                TConverter& largeDrives)
      : TDriveConverter(false, 0, 0),
        className_(className),
        table_(table),
        kind_(kind),
        smallDrives_(smallDrives),
        largeDrives_(largeDrives) {}

  std::string ClassName() const override { return className_; }

  bool CanConvert(const std::string& from, const std::string& to, uint16_t idMask,
                  uint16_t fileIdValue) override {
    return TableAccepts(table_, from, to, idMask, fileIdValue);
  }

  // The order matters: Drives() chooses by small_, so the flag has to be set before the chosen
  // converter is prepared. That converter needs its own prepare call to clear its kept gains and
  // set its size flags.
  void PrepareConvert(const TImportInfo& info, TParameterFactory& target) override {
    TDriveConverter::PrepareConvert(info, target);
    small_ = SmallModel(info.deviceBaseTree);
    Drives().PrepareConvert(info, target);
  }

  // Whether a drive token is tolerated is left to the chosen drive converter. Outside the drive
  // range the one token accepted is 0xC039, and that just when the source is release 01 or 02.
  void ConvertToken(uint16_t id, TConfigReader& file, TParameterFactory& target) override {
    if (IsDriveId(id)) {
      Drives().ConvertToken(id, file, target);
    } else if (id == 0xC039 && (kind_ == Kind::ReleasesToV3 || kind_ == Kind::ReleasesToV4)) {
      file.NextLine();
    } else {
      Abort(id);
    }
  }

  void FinalizeConvert(TParameterFactory& target) override {
    TDriveConverter::FinalizeConvert(target);
    switch (kind_) {
      case Kind::ReleasesToV3:
      case Kind::ReleasesToV4:
        // A small model gets 524 in 0xC033 for either target release; a large one gets 786 for
        // release 03 and 775 for release 04.
        WriteSystemLimits(target, small_                        ? kSmallSystem
                                  : kind_ == Kind::ReleasesToV3 ? kLargeSystem03
                                                                : kLargeSystem04);
        // Clears bit 8 and keeps the other low bits: 0x0123 becomes 0x0023.
        WriteParameterValue(target, 0xC007, ReadParameterValue(target, 0xC007) & 0xFEFF);
        WriteParameterValue(target, 0xC034, 206);
        WriteParameterValue(target, 0xC035, 496);
        WriteParameterValue(target, 0xC036, 178);
        WriteParameterValue(target, 0xC037, 524);
        WriteParameterValue(target, 0xC068, 1);
        Drives().FinalizeConvert(target);
        // Repeated after the drive steps so that 0xC068 ends as 1 even if one of them has changed
        // it.
        WriteParameterValue(target, 0xC068, 1);
        SetAutoStart(target);
        break;
      case Kind::KxToKp:
        WriteParameterValue(target, 0xC01B, 0);
        WriteParameterValue(target, 0xC04E, 0);
        WriteParameterValue(target, 0xC068, 8);
        SetAutoStart(target);
        Drives().FinalizeConvert(target);
        break;
      case Kind::V3ToV4:
        // The limits of small models are the same in both releases, and those of large models
        // differ in 0xC033 alone, so this single write replaces a full set.
        if (!small_) WriteParameterValue(target, 0xC033, 775);
        Drives().FinalizeConvert(target);
        break;
    }
  }

  // Both drive converters are reset, because clearing small_ has already lost the knowledge of
  // which one was in use.
  void Reset() override {
    TDriveConverter::Reset();
    small_ = false;
    smallDrives_.Reset();
    largeDrives_.Reset();
  }

private:
  // Meaningful between PrepareConvert and Reset. Outside that span small_ is false and the large
  // converter is returned whatever the controller.
  TConverter& Drives() const { return small_ ? smallDrives_ : largeDrives_; }

  // Sets bit 15 and leaves the other bits as they are: 0x0001 becomes 0x8001.
  static void SetAutoStart(TParameterFactory& target) {
    WriteParameterValue(target, 0xC001, ReadParameterValue(target, 0xC001) | 0x8000);
  }

  const char* className_;
  PairTable table_;
  Kind kind_;
  TConverter& smallDrives_;
  TConverter& largeDrives_;
  bool small_ = false;
};

// The motor application descriptions KM00, KM01 and KM02.
class TKMConverterVXV4 : public TConverter {
public:
  TKMConverterVXV4() : TConverter(0xE000, 0xE000, false, true) {}

  std::string ClassName() const override { return "TKMConverterVXV4"; }

  // Has a side effect the later calls depend on: the index of the matching pair is stored in mode_
  // and steers ConvertToken and FinalizeConvert. It must therefore be the last pair asked before
  // the conversion starts. A failed match leaves the previous mode in place.
  bool CanConvert(const std::string& from, const std::string& to, uint16_t, uint16_t) override {
    const std::string pair = UpperCaseName(from + " " + to);
    for (int mode = 0; mode < 3; ++mode) {
      if (pair == kModes[mode]) {
        mode_ = mode;
        return true;
      }
    }
    return false;
  }

  // Leaves mode_ alone, as it was chosen in CanConvert before this call. The tables are cleared so
  // that a token absent from the file counts as 0.
  void PrepareConvert(const TImportInfo& info, TParameterFactory& target) override {
    TConverter::PrepareConvert(info, target);
    tables_.fill(0);
    mode31_ = 0;
  }

  void ConvertToken(uint16_t id, TConfigReader& file, TParameterFactory&) override {
    // Going from KM01 to KM02 no token may be left over, so that mode aborts on the first one. The
    // other two accept ids whose top three bits are set.
    if (mode_ == 2 || (id & 0xE000) != 0xE000) Abort(id);
    // Read before the id is looked at, so that accepted ids without a use here also give up their
    // value and the reader stays in step.
    const std::string value = file.NextLine();
    // These are 16 ids for the 16 table entries, so the index runs from 0 to 15. 0xE009, for
    // example, lands in entry 5, the second one of drive 1.
    if (id >= 0xE004 && id <= 0xE013)
      tables_[id - 0xE004] = static_cast<uint16_t>(rtl::StrToInt(value));
    else if (id == 0xE031)
      mode31_ = static_cast<uint16_t>(rtl::StrToInt(value));
  }

  void FinalizeConvert(TParameterFactory& target) override {
    TConverter::FinalizeConvert(target);
    if (mode_ == 0 || mode_ == 1) {
      // A file without 0xE031 leaves 0 here and takes the other branch. The two branches are
      // opposites for bit 15 of 0xC001: this one clears it, the other sets it, and both keep the
      // bits below.
      if (mode31_ == 1) {
        WriteParameterValue(target, 0xC068, 2);
        WriteParameterValue(target, 0xC001, ReadParameterValue(target, 0xC001) & 0x7FFF);
      } else {
        WriteParameterValue(target, 0xC068, 1);
        WriteParameterValue(target, 0xC001, ReadParameterValue(target, 0xC001) | 0x8000);
      }
      WriteMotorTables(target);
    }
    // Modes 1 and 2 are the two that end at KM02, so 0xE035 is cleared for that target and not for
    // KM01.
    if (mode_ == 1 || mode_ == 2) WriteParameterValue(target, 0xE035, 0);
  }

  void Reset() override {
    TConverter::Reset();
    tables_.fill(0);
    mode31_ = 0;
  }

private:
  // The position in this list is the value of mode_, which the other methods compare with 0, 1 and
  // 2. Reordering the pairs would change what each conversion does.
  static constexpr const char* kModes[] = {"KM00.INI KM01.INI", "KM00.INI KM02.INI",
                                           "KM01.INI KM02.INI"};

  void WriteMotorTables(TParameterFactory& target) const {
    for (int drive = 0; drive < TDriveConverter::kDrives; ++drive) {
      // Stops at the first drive whose 0x8130 is not found, so the drives with this parameter are
      // expected to be numbered from 0 without gaps.
      if (target.FindParameter(ComposeDriveId(0x8130, drive)) == nullptr) return;
      // The top four bits of 0x8000 pick the pair of table entries: 0x3012 gives 0x3000 and the
      // first two. Drive 2 with 0x1000 starts at 8 and takes entries 10 and 11, read from 0xE00E
      // and 0xE00F. Other kinds keep their values.
      const int32_t kind = ReadParameterValue(target, ComposeDriveId(0x8000, drive)) & 0xF000;
      const size_t first = static_cast<size_t>(4 * drive);
      if (kind == 0x3000) {
        WriteParameterValue(target, ComposeDriveId(0x8133, drive), tables_[first]);
        WriteParameterValue(target, ComposeDriveId(0x8130, drive), tables_[first + 1]);
      } else if (kind == 0x1000) {
        WriteParameterValue(target, ComposeDriveId(0x8133, drive), tables_[first + 2]);
        WriteParameterValue(target, ComposeDriveId(0x8130, drive), tables_[first + 3]);
      }
    }
  }

  int mode_ = 0;
  // Four entries per drive, enough for drives 0 to 3. Raising kDrives above 4 needs a larger
  // array, as WriteMotorTables indexes up to 4 * drive + 3.
  std::array<uint16_t, 16> tables_{};
  uint16_t mode31_ = 0;
};

constexpr PairTable R3(std::span<const char* const> rows, Condition condition) {
  return {rows, TableForm::Release03, condition};
}
constexpr PairTable R4(std::span<const char* const> rows, Condition condition) {
  return {rows, TableForm::Release04, condition};
}

// The caller owns the result until it hands it to the factory through Register or Keep.
std::unique_ptr<TConverter> Made(Recipe recipe) {
  return std::make_unique<TRecipeConverter>(std::move(recipe));
}

}  // namespace

// Builds the converters and gives them to the factory in the order of the table numbers, with the
// KM converter last. The drive converters shared with a whole-configuration converter are made
// first, since that converter takes references to them in its constructor.
void ConverterUnitInit(TConverterFactory& factory) {
  using enum Step;
  constexpr auto DC = Condition::DriveClass;
  constexpr auto None = Condition::None;
  // The drive converters that the whole-configuration converters use.
  auto x00VXV3 =
      Made({"TDrvConvX00VXV3", R3(kPairs5, DC), false, Tokens::DropRelease2Small, {ListD}});
  auto x000VXV3 =
      Made({"TDrvConvX000VXV3", R3(kPairs6, DC), false, Tokens::DropRelease2Large, {ListD}});
  // A separate instance with the same recipe as the one registered for #15 below. A change to
  // either recipe has to be made in both, or drives would convert differently alone and within a
  // whole configuration. The same holds for the next one and #19.
  TConverter& kxkpDrives = factory.Keep(Made({"TDrvConvKXKPXX00V4V4",
                                              R4(kPairs15, DC),
                                              false,
                                              Tokens::SkipThenAbort,
                                              {Defaults4b, Defaults4IfSize1}}));
  TConverter& v3v4Drives =
      factory.Keep(Made({"TDrvConvXX00V3V4", R4(kPairs19, DC), false, Tokens::Abort, {Defaults4}}));
  auto x00VXV4 = Made(
      {"TDrvConvX00VXV4", R4(kPairs23, DC), false, Tokens::DropRelease2Small, {ListD, Defaults4}});
  auto x000VXV4 = Made(
      {"TDrvConvX000VXV4", R4(kPairs24, DC), false, Tokens::DropRelease2Large, {ListD, Defaults4}});
  // Taken while the pointers still own their objects; after the std::move calls below they are
  // null and could not be dereferenced.
  TConverter& small03 = *x00VXV3;
  TConverter& large03 = *x000VXV3;
  TConverter& small04 = *x00VXV4;
  TConverter& large04 = *x000VXV4;

  factory.Register(Made({"TDrvConvXX00V3V3", R3(kPairs1, DC), true, Tokens::Abort, {}}));
  factory.Register(
      Made({"TDrvConvX00X000V3V3", R3(kPairs2, DC), false, Tokens::KeepGains, {KeptGains}}));
  factory.Register(Made({"TDrvConvX000X00V3V3", R3(kPairs3, DC), false, Tokens::Abort, {ClampC}}));
  factory.Register(std::make_unique<TAllConverter>(
      "TAllConvXX00VXV3", R3(kPairs4, None), TAllConverter::Kind::ReleasesToV3, small03, large03));
  // Moving the pointer hands over ownership but leaves the object at its address, so the reference
  // already given to the converter for #4 stays valid as long as the factory keeps it.
  factory.Register(std::move(x00VXV3));
  factory.Register(std::move(x000VXV3));
  // The one recipe here with the system class condition. It shares its name pairs with several
  // drive tables below, and the id class is what tells them apart.
  factory.Register(Made({"TSysConvV4V4",
                         R4(kPairs7, Condition::SystemClass),
                         true,
                         Tokens::Abort,
                         {SystemLimits04}}));
  factory.Register(Made({"TDrvConvXX00V4V4", R4(kPairs8, DC), true, Tokens::Abort, {}}));
  factory.Register(Made({"TDrvConv100XV4V4", R4(kPairs9, DC), true, Tokens::Abort, {Defaults4}}));
  factory.Register(
      Made({"TDrvConvX00X000V4V4", R4(kPairs10, DC), false, Tokens::KeepGains, {KeptGains}}));
  factory.Register(Made(
      {"TDrvConvX001000V4V4", R4(kPairs11, DC), false, Tokens::Abort, {KeptGains, Defaults4}}));
  factory.Register(Made({"TDrvConvX000X00V4V4", R4(kPairs12, DC), false, Tokens::Abort, {ClampC}}));
  // The clamps run first and the defaults second, so a default is not cut to the clamp ranges.
  factory.Register(
      Made({"TDrvConvX000100V4V4", R4(kPairs13, DC), false, Tokens::Abort, {ClampC, Defaults4}}));
  // One drive converter serves both sizes, so the size flag has no influence on the choice.
  factory.Register(std::make_unique<TAllConverter>("TAllConvKXKPXX00V4V4", R4(kPairs14, None),
                                                   TAllConverter::Kind::KxToKp, kxkpDrives,
                                                   kxkpDrives));
  factory.Register(Made({"TDrvConvKXKPXX00V4V4",
                         R4(kPairs15, DC),
                         false,
                         Tokens::SkipThenAbort,
                         {Defaults4b, Defaults4IfSize1}}));
  // The tables of #16 lead from small to large models, hence the kept gains on top of the skipped
  // tokens. The way back, #17, clamps instead.
  factory.Register(Made({"TDrvConvKXKPX00X000V4V4",
                         R4(kPairs16, DC),
                         false,
                         Tokens::SkipThenKeep,
                         {KeptGains, Defaults4b, Defaults4IfSize1}}));
  factory.Register(Made({"TDrvConvKXKPX000X00V4V4",
                         R4(kPairs17, DC),
                         false,
                         Tokens::SkipThenAbort,
                         {ClampC, Defaults4b, Defaults4IfSize1}}));
  factory.Register(std::make_unique<TAllConverter>(
      "TAllConvXX00V3V4", R4(kPairs18, None), TAllConverter::Kind::V3ToV4, v3v4Drives, v3v4Drives));
  factory.Register(Made({"TDrvConvXX00V3V4", R4(kPairs19, DC), false, Tokens::Abort, {Defaults4}}));
  factory.Register(Made(
      {"TDrvConvX00X000V3V4", R4(kPairs20, DC), false, Tokens::KeepGains, {KeptGains, Defaults4}}));
  factory.Register(
      Made({"TDrvConvX000X00V3V4", R4(kPairs21, DC), false, Tokens::Abort, {ClampC, Defaults4}}));
  factory.Register(std::make_unique<TAllConverter>(
      "TAllConvXX00VXV4", R4(kPairs22, None), TAllConverter::Kind::ReleasesToV4, small04, large04));
  // Handed over after the converter for #22 has taken its references, in the same way as the
  // release 03 pair above.
  factory.Register(std::move(x00VXV4));
  factory.Register(std::move(x000VXV4));
  factory.Register(std::make_unique<TKMConverterVXV4>());
}

}  // namespace dalu::parameters
