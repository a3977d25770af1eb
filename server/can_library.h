#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace dalu::server {

// The entry points of the CAN card library, bound by name in this order.
struct TCanEntryPoints {
  std::int16_t (*initializeBoard)(std::int16_t board);
  std::int16_t (*resetBoard)();
  std::int16_t (*resetChip)();
  std::int16_t (*initializeChip)(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t);
  std::int16_t (*initializeChip2)(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t);
  std::int16_t (*setMode)(std::int16_t, std::int16_t);
  std::int16_t (*setMode2)(std::int16_t, std::int16_t);
  std::int16_t (*setOutputControl)(std::int16_t);
  std::int16_t (*setOutputControl2)(std::int16_t);
  std::int16_t (*setAcceptance)(std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t);
  std::int16_t (*setAcceptance2)(std::uint16_t, std::uint16_t, std::uint32_t, std::uint32_t);
  std::int16_t (*enableFifoTransmitAck)();
  std::int16_t (*enableFifoTransmitAck2)();
  std::int16_t (*startChip)();
  std::int16_t (*sendData)(std::uint32_t, std::int16_t, std::int16_t, const std::uint8_t*);
  std::int16_t (*sendData2)(std::uint32_t, std::int16_t, std::int16_t, const std::uint8_t*);
  std::int16_t (*sendRemote)(std::uint32_t, std::int16_t, std::int16_t);
  std::int16_t (*sendRemote2)(std::uint32_t, std::int16_t, std::int16_t);
  std::int16_t (*readAc)(std::uint8_t* record);
  // Not required of a card: why its last channel failed to open (null when
  // the library does not tell).
  const char* (*errorText)() = nullptr;
};

// Binds the entry points of a card. The manager asks for them at every
// initialisation until one succeeds.
class TCanBinder {
public:
  virtual ~TCanBinder() = default;
  // Answers whether every entry point is bound; `points` is then filled.
  virtual bool LoadCanLibrary(TCanEntryPoints& points) = 0;
  virtual void FreeCanLibrary() = 0;
  // Why the last LoadCanLibrary answered false (empty when nothing is known).
  virtual std::string LoadFailure() const { return {}; }
};

// The card library libcan_ac2.so in the executable directory, and only there.
// A library that lacks an entry point is unloaded again at once.
class TCanLibraryBinder : public TCanBinder {
public:
  explicit TCanLibraryBinder(std::filesystem::path path);
  ~TCanLibraryBinder() override;
  bool LoadCanLibrary(TCanEntryPoints& points) override;
  void FreeCanLibrary() override;
  std::string LoadFailure() const override { return loadFailure_; }

  static std::filesystem::path DefaultPath();

private:
  std::filesystem::path path_;
  void* handle_ = nullptr;
  std::string loadFailure_;
};

}  // namespace dalu::server
