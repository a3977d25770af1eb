/*
 * Supplies the recorder's control-word addresses and the sample count, starting from built-in
 * values and replacing them from an INI file. One table pairs each INI key with the struct member
 * it sets; ReadOsciIni walks it to load the addresses, and RecorderAddressKeys hands the same
 * table to callers.
 */
#include "tools/osci/recorder_addresses.h"

#include <array>

#include "platform/profile/ini_file.h"
#include "platform/rtl/program_dir.h"

namespace dalu::tools {

namespace {

using A = TRecorderAddresses;
// A new address needs both a member in TRecorderAddresses and a row here; without the row the INI
// file can't override its built-in value. Loading goes by key text, so it doesn't depend on the
// row order.
constexpr std::array kAddressKeys{
    TRecorderAddressKey{"Osci_Trig_Mode", &A::trigMode},
    TRecorderAddressKey{"Osci_Trig_Edge", &A::trigEdge},
    TRecorderAddressKey{"Osci_Trig_Enable", &A::trigEnable},
    TRecorderAddressKey{"Osci_Trig_Var", &A::trigVar},
    TRecorderAddressKey{"Osci_Trig_Var_Bit_Level", &A::trigVarBitLevel},
    TRecorderAddressKey{"Osci_Trig_Cond_Var", &A::trigCondVar},
    TRecorderAddressKey{"Osci_Trig_Cond_Level", &A::trigCondLevel},
    TRecorderAddressKey{"Osci_Trig_Buffer_Old", &A::trigBufferOld},
    TRecorderAddressKey{"Osci_Trig_Man_Buff", &A::trigManBuff},
    TRecorderAddressKey{"Osci_Sampling_Period", &A::samplingPeriod},
    TRecorderAddressKey{"Osci_Start_Delay", &A::startDelay},
    TRecorderAddressKey{"Osci_Buff_Length_Addr", &A::buffLength},
    TRecorderAddressKey{"Osci_Run_State", &A::runState},
    TRecorderAddressKey{"Osci_First_Value_Addr", &A::firstValue},
    TRecorderAddressKey{"Osci_Multi_Shot", &A::multiShot},
    TRecorderAddressKey{"OsciA_Mode_Addr", &A::chanAMode},
    TRecorderAddressKey{"OsciA_Read_Ptr", &A::chanAReadPtr},
    TRecorderAddressKey{"OsciA_Buff_Start_Addr", &A::chanABuffStart},
    TRecorderAddressKey{"OsciA_Read_Ptr_Seg", &A::chanAReadPtrSeg},
    TRecorderAddressKey{"OsciB_Mode_Addr", &A::chanBMode},
    TRecorderAddressKey{"OsciB_Read_Ptr", &A::chanBReadPtr},
    TRecorderAddressKey{"OsciB_Buff_Start_Addr", &A::chanBBuffStart},
    TRecorderAddressKey{"OsciB_Read_Ptr_Seg", &A::chanBReadPtrSeg},
};

}  // namespace

std::span<const TRecorderAddressKey> RecorderAddressKeys() { return kAddressKeys; }

TOsciSettings ReadOsciIni(const std::filesystem::path& iniFile) {
  TOsciSettings settings;
  std::error_code error;
  // The error_code form keeps a failed lookup from raising; it counts as no file and gives the
  // built-in values.
  if (!std::filesystem::exists(iniFile, error)) return settings;
  const profile::IniFile ini(iniFile);
  settings.numberOfSamples =
      ini.ReadInteger("General", "Osci_Number_Samp", settings.numberOfSamples);
  for (const TRecorderAddressKey& entry : kAddressKeys) {
    // The reference writes straight into settings, and the word's current value doubles as the
    // fallback passed to ReadInteger.
    std::uint32_t& word = settings.addresses.*entry.word;
    word = static_cast<std::uint32_t>(
        ini.ReadInteger("Addresses", entry.key, static_cast<std::int32_t>(word)));
  }
  return settings;
}

TOsciSettings ReadOsciIni() { return ReadOsciIni(rtl::ProgramFile("OSCI.INI")); }

}  // namespace dalu::tools
