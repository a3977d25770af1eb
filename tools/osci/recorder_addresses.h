#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace dalu::tools {

// Where the controller keeps the recorder's control words. The firmware
// may move them; OSCI.INI beside the program says where.
struct TRecorderAddresses {
  std::uint32_t trigMode = 0xE3B8;
  std::uint32_t trigEdge = 0xE3BA;
  std::uint32_t trigEnable = 0xE3BC;
  std::uint32_t trigVar = 0xE3BE;
  std::uint32_t trigVarBitLevel = 0xE3C0;
  std::uint32_t trigCondVar = 0xE3C2;
  std::uint32_t trigCondLevel = 0xE3C4;
  std::uint32_t trigBufferOld = 0xE3C6;
  std::uint32_t trigManBuff = 0xE3C8;
  std::uint32_t samplingPeriod = 0xE3CA;
  std::uint32_t startDelay = 0xE3CC;
  std::uint32_t buffLength = 0xE3CE;
  std::uint32_t runState = 0xE3D2;
  std::uint32_t firstValue = 0xE3D6;
  std::uint32_t multiShot = 0xE3D8;
  std::uint32_t chanAMode = 0xE300;
  std::uint32_t chanAReadPtr = 0xE302;
  std::uint32_t chanABuffStart = 0xE304;
  std::uint32_t chanAReadPtrSeg = 0xE306;
  std::uint32_t chanBMode = 0xE308;
  std::uint32_t chanBReadPtr = 0xE30A;
  std::uint32_t chanBBuffStart = 0xE30C;
  std::uint32_t chanBReadPtrSeg = 0xE30E;
};

// The "Addresses" keys of OSCI.INI with the word each one moves.
struct TRecorderAddressKey {
  const char* key;
  std::uint32_t TRecorderAddresses::*word;
};
std::span<const TRecorderAddressKey> RecorderAddressKeys();

// What OSCI.INI configures: the rows of the CSV export and the control
// words.
struct TOsciSettings {
  static constexpr std::int32_t kDefaultNumberOfSamples = 256;
  std::int32_t numberOfSamples = kDefaultNumberOfSamples;
  TRecorderAddresses addresses;
};

// The built-in values, overridden key by key by `iniFile` when it exists;
// a missing key or a value that is no integer keeps the built-in one.
TOsciSettings ReadOsciIni(const std::filesystem::path& iniFile);
// ReadOsciIni of OSCI.INI in the program directory.
TOsciSettings ReadOsciIni();

}  // namespace dalu::tools
