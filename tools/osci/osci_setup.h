#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace dalu::parameters {
struct TClassification;
}

namespace dalu::tools {

class TVariableList;

inline constexpr const char* kNoneItem = "None";
inline constexpr const char* kEditVarItem = "Edit var ...";

// A drop-down list as the set-up pages hold it: its items, the selected
// one (-1 none) and whether the user may change it.
struct TComboChoice {
  std::vector<std::string> items;
  int index = -1;
  bool enabled = true;

  std::string Text() const;
  bool IndexValid() const { return index >= 0 && index < static_cast<int>(items.size()); }
  // The current item's text becomes empty (a drive box with no drive).
  void Blank();
};

// A variable box lists the variables in list order, then "None" and
// "Edit var ...": an index below the variable count is the variable's.
struct TVariableBox : TComboChoice {
  void Fill(const TVariableList& variables);
  int NoneIndex() const { return static_cast<int>(items.size()) - 2; }
  // The text is a variable's (not empty, "None" or "Edit var ...").
  bool IsVariableItem() const;
};

enum class TTrigMode { Level = 0, Curve = 1, Bit = 2, Manual = 3 };
enum class TAcqMode { Normal = 0, Pretriggered = 1, Delayed = 2 };
inline constexpr std::array<const char*, 4> kTrigModeTexts{"Trig on level", "Trig on curve",
                                                           "Trig on bit", "Trig manual"};
inline constexpr std::array<const char*, 3> kAcqModeTexts{"Normal", "Pretriggered", "Delayed"};
inline constexpr std::array<const char*, 3> kEdgeTexts{"Up", "Down", "Up&Down"};
inline constexpr std::array<const char*, 4> kCurveDriveTexts{"Drive A", "Drive B", "Drive C",
                                                             "Drive D"};

// One variable box with its drive box, and what the chosen variable means
// on the chosen drive.
struct TSelector {
  TVariableBox* varBox = nullptr;
  TComboChoice* driveBox = nullptr;
  double scale = 0.0;  // value of one raw unit
  std::string unit;
  // The drives behind the drive box: child classifications of the factory.
  std::vector<const parameters::TClassification*> driveList;
};

// The controls of the set-up pages, as values.
struct TOsciSetup {
  static constexpr std::int32_t kMinRate = 400;
  static constexpr std::int32_t kMaxRate = 26200000;
  static constexpr std::int32_t kMinPretrigger = 1;
  static constexpr std::int32_t kMaxPretrigger = 99;
  static constexpr std::int32_t kMinDelay = 400;
  static constexpr std::int32_t kMaxDelay = 13100000;

  TVariableBox chanA, chanB, level, bit, cond;
  TComboChoice chanADrive, chanBDrive, levelDrive, bitDrive;
  TTrigMode trigMode = TTrigMode::Level;
  int levelEdge = 0;
  std::string levelText;
  int curveDrive = 0;
  std::string curveText = "1";
  int bitEdge = 0;
  bool condAllowed = false;
  bool condOn = false;
  std::string condLevelText;
  std::string sampleRateText = "400";
  TAcqMode acqMode = TAcqMode::Normal;
  std::string delPretText;
  bool multiShot = false;
  bool multiShotEnabled = true;

  // The display page: colour box indices (into kColourTexts) and the
  // scale and offset edits of the two value axes.
  int colourA = 3;
  int colourB = 0;
  std::string scaleText[2] = {"1.00", "1.00"};
  std::string offsetText[2] = {"-4.00", "-4.00"};
};

inline constexpr std::array<const char*, 4> kColourTexts{"Blue", "Green", "Black", "Red"};
inline constexpr std::array<std::uint32_t, 4> kColourValues{0x00FF0000, 0x00008000, 0x00000000,
                                                            0x000000FF};

}  // namespace dalu::tools
